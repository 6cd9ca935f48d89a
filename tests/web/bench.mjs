// The web build's measures, in the installed Chromium with a phone's viewport; prints them (a
// table, or JSON with --json for bench/table.py). Nothing here asserts.
//
//   node bench.mjs SITE_DIR [--runs N] [--seconds S] [--json]
//
// - page weight: every file the first visit downloads, gzip-compressed (as a static host
//   serves them), by kind;
// - first menu frame after navigation, against the bare SDL page of the same sysroot
//   (SITE_DIR/bare/) that presents one frame: each run in a fresh browser context (nothing
//   cached), game and bare alternating; medians and the median of the paired ratios;
// - live play under the autoplay bot, at the phone's 3x and at 1x: main-thread time per frame
//   (performance.now() around the module's animation-frame callback) and the browser's long
//   tasks (> 50 ms) after the first menu frame.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { PHONE, launch, ready, serve, sleep, state, until } from './lib.mjs';

function options(argv) {
  const o = { site: null, runs: 5, seconds: 20, json: false };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--runs') o.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (a === '--seconds') o.seconds = Math.max(1, Number(argv[++i]) || 1);
    else if (a === '--json') o.json = true;
    else if (!o.site && !a.startsWith('--')) o.site = path.resolve(a);
    else throw new Error(`unknown argument '${a}'`);
  }
  if (!o.site || !fs.existsSync(path.join(o.site, 'index.html')))
    throw new Error('usage: bench.mjs SITE_DIR [--runs N] [--seconds S] [--json]');
  return o;
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
}

// Long tasks are recorded from the page's start; which came after the first menu frame is
// decided when they are read.
function watchLongTasks() {
  window.__longTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch {}
}

async function fresh(browser, deviceScaleFactor = PHONE.deviceScaleFactor) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ ...PHONE, deviceScaleFactor });
  await page.evaluateOnNewDocument(watchLongTasks);
  return { context, page };
}

const KINDS = [['wasm', /\.wasm$/], ['data', /\.data$/], ['js', /\.m?js$/]];
function kindOf(file) {
  const k = KINDS.find(([, re]) => re.test(file));
  return k ? k[0] : 'other';
}

async function pageWeight(browser, server) {
  const { context, page } = await fresh(browser);
  const urls = new Set();
  page.on('response', (r) => {
    if (r.url().startsWith(server.url)) urls.add(new URL(r.url()).pathname);
  });
  await page.goto(server.url, { waitUntil: 'load' });
  await ready(page);
  await sleep(3000);  // what the menu fetches after its first frame
  await context.close();
  const kinds = {};
  let raw = 0, gzip = 0;
  for (const p of urls) {
    const hit = server.requests.find((r) => r.path === p);
    if (!hit) continue;
    const bytes = fs.readFileSync(hit.file);
    const packed = zlib.gzipSync(bytes, { level: 6 }).length;
    const k = (kinds[kindOf(hit.file)] ||= { files: 0, raw: 0, gzip: 0 });
    k.files += 1;
    k.raw += bytes.length;
    k.gzip += packed;
    raw += bytes.length;
    gzip += packed;
  }
  return { raw, gzip, kinds };
}

async function firstFrame(browser, url) {
  const { context, page } = await fresh(browser);
  await page.goto(url, { waitUntil: 'load' });
  await ready(page);
  const t = await page.evaluate(() => window.skyvolley.timing().firstMenuFrame);
  await context.close();
  return t;
}

async function livePlay(browser, server, seconds, deviceScaleFactor) {
  const { context, page } = await fresh(browser, deviceScaleFactor);
  await page.goto(server.url + '?autoplay', { waitUntil: 'load' });
  await ready(page);
  const menuAt = await page.evaluate(() => window.skyvolley.timing().firstMenuFrame);
  await page.evaluate(() => window.skyvolley.run('click StartBtn'));
  await until(page, 'the ship selection', (s) => s.panels.changeManager);
  await page.evaluate(() => window.skyvolley.run('click Player1Btn'));
  await until(page, 'a game', (s) => s.scene === 'Main' && Array.isArray(s.shipPosition), 60000);
  await sleep(2000);
  const before = await page.evaluate(() => window.skyvolley.timing().frameCount);
  await sleep(seconds * 1000);
  const { frames, frameCount } = await page.evaluate(() => window.skyvolley.timing());
  const tasks = await page.evaluate(() => window.__longTasks);
  const s = await state(page);
  await context.close();
  const play = frames.slice(Math.max(0, frames.length - (frameCount - before)));
  const sorted = [...play].sort((a, b) => a - b);
  const after = tasks.filter((t) => t.start > menuAt);
  return {
    frames: play.length,
    fps: play.length / seconds,
    medianMs: median(play),
    p95Ms: sorted[Math.floor(sorted.length * 0.95)] ?? null,
    maxMs: sorted[sorted.length - 1] ?? null,
    longTasksAfterMenu: after.length,
    longestTaskMs: after.reduce((m, t) => Math.max(m, t.ms), 0),
    scene: s.scene,
    deviceScaleFactor,
  };
}

const o = options(process.argv.slice(2));
const roots = { '/': o.site };
const bare = path.join(o.site, 'bare');
if (fs.existsSync(path.join(bare, 'index.html'))) roots['/bare/'] = bare;
const server = await serve(roots);
const { browser, close } = await launch();
const result = { runs: o.runs };
try {
  result.weight = await pageWeight(browser, server);
  const game = [], reference = [], ratios = [];
  await firstFrame(browser, server.url);  // the server's and the disk's first reads
  for (let i = 0; i < o.runs; ++i) {
    game.push(await firstFrame(browser, server.url));
    if (roots['/bare/']) {
      reference.push(await firstFrame(browser, server.url + 'bare/'));
      ratios.push(game[i] / reference[i]);
    }
  }
  result.firstMenuFrame = {
    ms: median(game), bareMs: median(reference), ratio: median(ratios), samples: game,
    bareSamples: reference,
  };
  // At the phone's 3x and at 1x: Chromium headless here draws WebGL with SwiftShader on the
  // CPU, whose cost grows with the canvas's pixels (9x at 3x) and lands outside the game's
  // frame; 1x shows what the game itself leaves to the browser.
  result.play = await livePlay(browser, server, o.seconds, PHONE.deviceScaleFactor);
  result.play1x = await livePlay(browser, server, o.seconds, 1);
} finally {
  await close();
  await server.close();
}

if (o.json) {
  console.log(JSON.stringify(result));
} else {
  const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
  const w = result.weight;
  console.log(`page weight, gzip: ${mb(w.gzip)} (${mb(w.raw)} as served; goal <= 3 MB)`);
  for (const [k, v] of Object.entries(w.kinds))
    console.log(`  ${k.padEnd(6)} ${String(v.files).padStart(2)} file(s) ${mb(v.gzip).padStart(9)} gzip, ${mb(v.raw)} raw`);
  const f = result.firstMenuFrame;
  console.log(`first menu frame after navigation: ${f.ms?.toFixed(0)} ms; bare SDL page ${f.bareMs?.toFixed(0) ?? '-'} ms;` +
    ` ratio ${f.ratio?.toFixed(2) ?? '-'} (goal <= 2x; median of ${o.runs} pairs)`);
  for (const p of [result.play, result.play1x]) {
    console.log(`live play at ${p.deviceScaleFactor}x, ${p.frames} frames (${p.fps.toFixed(0)} fps): main thread per frame median ` +
      `${p.medianMs?.toFixed(2)} ms, p95 ${p.p95Ms?.toFixed(2)} ms, max ${p.maxMs?.toFixed(1)} ms (goal median <= 2 ms)`);
    console.log(`  long tasks (> 50 ms) after the first menu frame: ${p.longTasksAfterMenu}` +
      (p.longTasksAfterMenu ? `, longest ${p.longestTaskMs.toFixed(0)} ms` : '') + ' (goal none)');
  }
}
