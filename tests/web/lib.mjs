// What the browser tests and the browser benchmarks share: a static server for the site, the
// installed Chromium under puppeteer-core, a phone's viewport, and the page's interface.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `roots` ({'/': dir, '/bare/': dir}) on 127.0.0.1 at a free port, as any static host
// would: no special headers, revalidation by ETag. Resolves with {url, close, requests}.
export function serve(roots) {
  const prefixes = Object.keys(roots).sort((a, b) => b.length - a.length);
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let pathname;
    try {
      pathname = decodeURIComponent(url.pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const prefix = prefixes.find((p) => pathname.startsWith(p));
    const root = prefix && path.resolve(roots[prefix]);
    let file = root && path.resolve(root, '.' + pathname.slice(prefix.length - 1));
    if (!root || (file !== root && !file.startsWith(root + path.sep))) {
      res.writeHead(404).end();
      return;
    }
    if (pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const etag = '"' + st.size.toString(16) + '-' + Math.floor(st.mtimeMs).toString(16) + '"';
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: etag,
      };
      requests.push({ path: pathname, file, status: req.headers['if-none-match'] === etag ? 304 : 200 });
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = st.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        requests,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

// The installed Chromium: $CHROMIUM, else `chromium` on PATH, else Debian's /usr/bin/chromium.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return '/usr/bin/chromium';
}

// Chromium headless with a fresh profile; nothing is downloaded and nothing phones home.
export async function launch() {
  const executablePath = findChromium();
  if (!fs.existsSync(executablePath))
    throw new Error(`no Chromium at ${executablePath} (set CHROMIUM to its path)`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skyvolley-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // Sound plays into nothing here, and needs no user gesture from a test.
    '--mute-audio',
  ];
  // Chromium's sandbox cannot start as root (CI containers); elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath, ignoreDefaultArgs: true, args, pipe: true, protocolTimeout: 120000,
  });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A phone held upright: 390 x 844 CSS pixels at 3 device pixels each, touch on.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const PHONE_LANDSCAPE = { ...PHONE, width: 844, height: 390, isLandscape: true };

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Waits for the page's interface, then for `ready` (the first menu frame).
export async function ready(page, timeout = 60000) {
  await page.waitForFunction(() => typeof window.skyvolley === 'object', { timeout });
  await page.evaluate((ms) => Promise.race([
    window.skyvolley.ready,
    new Promise((_, reject) => setTimeout(() => reject(new Error(`no menu after ${ms} ms`)), ms)),
  ]), timeout);
}

export async function state(page) {
  return JSON.parse(await page.evaluate(() => window.skyvolley.state()));
}

// Polls the snapshot until `test(snapshot)` holds; the last snapshot is in the error.
export async function until(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  let last = null;
  for (;;) {
    try {
      last = await state(page);
      if (test(last)) return last;
    } catch (e) {
      last = String(e);
    }
    if (Date.now() > end) {
      const shown = typeof last === 'string' ? last : JSON.stringify({ ...last, objects: undefined });
      throw new Error(`timed out waiting for ${what}; last snapshot: ${shown}`);
    }
    await sleep(100);
  }
}

// The on-page box of what `name` names (window.skyvolley.where), waiting for it to show.
export async function where(page, name, timeout = 30000) {
  const handle = await page.waitForFunction((n) => window.skyvolley.where(n), { timeout, polling: 100 }, name)
    .catch(() => {
      throw new Error(`'${name}' never showed on the page`);
    });
  return handle.jsonValue();
}

// A finger's tap on the centre of what `name` names.
export async function tap(page, name) {
  const box = await where(page, name);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  return box;
}

// A finger's drag from (x, y) by (dx, dy) CSS pixels, in steps an animation frame or so apart.
export async function drag(page, x, y, dx, dy, steps = 12) {
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(x + (dx * i) / steps, y + (dy * i) / steps);
    await sleep(20);
  }
  await page.touchscreen.touchEnd();
}

// The native build's snapshot of the same seeded headless run.
export function nativeState(binary, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyvolley-native-'));
  try {
    const out = path.join(dir, 'state.json');
    execFileSync(binary, [...args, '--state', out, '--prefs', path.join(dir, 'prefs.json')],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    return fs.readFileSync(out, 'utf8');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
