// The web build in the installed Chromium, as a phone shows it (390 x 844 CSS pixels at 3x,
// touch): the menu and its banner, a game steered by a finger, a rewarded advert closed by its
// button, the game over with its interstitial, the best score across a reload, rotation,
// a hidden page, the exit button, an offline start and the seeded headless run beside the
// native build's. Screenshots land in a folder for a person to look at.
//
//   node browser_test.mjs SITE_DIR [--native PATH] [--shots DIR] [--only NAME,…]
//
// SITE_DIR is the built site (build-web/); --native the native game (default build/skyvolley
// beside it). Each case prints "ok" or "FAIL" with the reason; the exit status is 1 when one
// failed.

import fs from 'node:fs';
import path from 'node:path';
import {
  PHONE, PHONE_LANDSCAPE, drag, launch, nativeState, ready, serve, sleep, state, tap, until, where,
} from './lib.mjs';

function options(argv) {
  const o = { site: null, native: null, shots: null, only: null };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--native') o.native = argv[++i];
    else if (a === '--shots') o.shots = argv[++i];
    else if (a === '--only') o.only = argv[++i].split(',');
    else if (!o.site && !a.startsWith('--')) o.site = a;
    else throw new Error(`unknown argument '${a}'`);
  }
  if (!o.site) throw new Error('usage: browser_test.mjs SITE_DIR [--native PATH] [--shots DIR]');
  o.site = path.resolve(o.site);
  if (!fs.existsSync(path.join(o.site, 'index.html')))
    throw new Error(`${o.site} holds no built site (index.html)`);
  o.native = path.resolve(o.native || path.join(o.site, '..', 'build', 'skyvolley'));
  o.shots = path.resolve(o.shots || path.join(o.site, '..', 'build-web-screenshots'));
  return o;
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const o = options(process.argv.slice(2));
fs.mkdirSync(o.shots, { recursive: true });
const server = await serve({ '/': o.site });
const { browser, close } = await launch();
const consoleErrors = [];
let failures = 0;
let ran = 0;
let page;

async function openPage(query = '') {
  page = await browser.newPage();
  await page.setViewport(PHONE);
  page.on('console', (m) => {
    if (m.type() === 'error') consoleErrors.push(`${m.text()} (${page.url()})`);
  });
  page.on('pageerror', (e) => consoleErrors.push(`uncaught: ${e.message} (${page.url()})`));
  await page.goto(server.url + query, { waitUntil: 'load' });
  return page;
}

async function shot(name) {
  const file = path.join(o.shots, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

async function step(name, body) {
  if (o.only && !o.only.some((n) => name.includes(n))) return;
  ++ran;
  const start = Date.now();
  try {
    await body();
    console.log(`ok    ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failures;
    console.log(`FAIL  ${name}: ${e.message}`);
    if (page) await shot('failed-' + name.replace(/[^a-z0-9]+/gi, '-')).catch(() => {});
  }
}

const hud = (s) => ({ ...s, objects: undefined });
let best = 0;

try {
  await step('boot: the menu with its banner at the top, drawn at the phone\'s pixel ratio', async () => {
    await openPage();
    await ready(page);
    const s = await until(page, 'the menu', (s) => s.scene === 'Start' && s.panels.startManager);
    await until(page, 'the banner', (s) => s.ads.banner === 'top');
    const backing = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, css: [c.clientWidth, c.clientHeight] };
    });
    check(backing.width === 390 * 3 && backing.height === 844 * 3,
      `canvas backing store ${backing.width}x${backing.height} for CSS ${backing.css}, wanted 1170x2532`);
    const banner = await where(page, 'ads:banner');
    check(banner.y < 844 / 4, `banner at y ${banner.y}, wanted at the top`);
    check(!s.panels.changeManager, 'ship selection open at the start');
    await sleep(300);  // the menu's fade-in
    await shot('menu');
  });

  await step('tap START, tap a ship: a game', async () => {
    await tap(page, 'StartBtn');
    await until(page, 'the ship selection', (s) => s.panels.changeManager);
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    check(!audio || audio === 'running', `sound still ${audio} after the first touch`);
    await tap(page, 'Player1Btn');
    await until(page, 'a game', (s) => s.scene === 'Main' && Array.isArray(s.shipPosition), 60000);
    await sleep(1000);
    await shot('game');
  });

  await step('a touch drag moves the ship', async () => {
    const before = (await state(page)).shipPosition;
    await drag(page, 195, 600, 90, -60);
    await sleep(200);
    const after = (await state(page)).shipPosition;
    check(after[0] - before[0] > 0.5 && after[1] - before[1] > 0.3,
      `ship went from ${before} to ${after} after a drag right and up`);
  });

  await step('a hidden or blurred page opens the pause panel', async () => {
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    await sleep(300);
    await page.bringToFront();
    await other.close();
    check(hidden === 'hidden', `the page stayed ${hidden} behind another tab`);
    const s = await until(page, 'the pause panel', (s) => s.panels.mainSettingManager);
    check(s.timeScale === 0, `time scale ${s.timeScale} while paused`);
    await tap(page, 'ResumeBtn');
    await until(page, 'the game again', (s) => !s.panels.mainSettingManager && s.timeScale === 1);
    // A page that loses the focus but stays in view (another window over it) pauses too.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await until(page, 'the pause panel after a blur', (s) => s.panels.mainSettingManager);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await tap(page, 'ResumeBtn');
    await until(page, 'the game again', (s) => !s.panels.mainSettingManager && s.timeScale === 1);
  });

  await step('the double-score advert shows, its close button is tapped, the score doubles', async () => {
    await tap(page, 'DoubleScoreBtn');
    await until(page, 'the rewarded advert', (s) => s.ads.fullscreen === 'rewarded');
    await sleep(500);
    await shot('advert');
    // The reward comes with the end of its 5 s countdown; closing it sooner would lose it.
    await sleep(6000);
    check((await state(page)).ads.fullscreen === 'rewarded', 'the advert closed by itself');
    await tap(page, 'ads:close');
    const s = await until(page, 'the game after the advert',
      (s) => s.ads.fullscreen === 'none' && s.timeScale === 1);
    check(s.isDoubleScore, `no double score after the advert: ${JSON.stringify(hud(s))}`);
  });

  await step('a game runs to its game over, with its interstitial', async () => {
    // Left alone the ship is worn down; frames of 1/10 s get there in a third of the time.
    await page.evaluate(() => window.skyvolley.run('dt 0.1'));
    const over = await until(page, 'the game over', (s) => s.isDie && s.panels.mainGameoverManager, 240000);
    best = over.bestScore;
    check(best > 0, `best score ${best} at the game over`);
    // The game says the best is saved once the browser's storage holds it.
    await until(page, 'the best score stored', (s) => s.prefs.myScore === best, 10000);
    await until(page, 'the interstitial', (s) => s.ads.fullscreen === 'interstitial', 30000);
    await sleep(500);
    await shot('interstitial');
  });

  await step('reload right after the game says the best is saved: the best score stays', async () => {
    await page.reload({ waitUntil: 'load' });
    await ready(page);
    const s = await state(page);
    check(s.prefs.myScore === best, `stored best ${s.prefs.myScore} after the reload, wanted ${best}`);
  });

  await step('rotation to landscape letterboxes the game', async () => {
    const upright = await where(page, 'StartBtn');
    await page.setViewport(PHONE_LANDSCAPE);
    await sleep(500);
    const side = await where(page, 'StartBtn');
    const backing = await page.evaluate(() => [document.getElementById('canvas').width,
      document.getElementById('canvas').height]);
    await shot('landscape');
    await page.setViewport(PHONE);
    await sleep(500);
    check(backing[0] === 844 * 3 && backing[1] === 390 * 3, `canvas ${backing} on its side`);
    // The view is as tall as the screen and 720/1280 of that wide, centred: bars at the sides.
    const scale = side.width / upright.width;
    check(Math.abs(scale - (390 * 720 / 1280) / 390) < 0.02, `START scaled by ${scale} on its side`);
    check(Math.abs(side.x + side.width / 2 - 422) < 3, `START centred at ${side.x + side.width / 2}`);
    const again = await where(page, 'StartBtn');
    check(Math.abs(again.width - upright.width) < 1, 'START not fitted again when turned back');
  });

  await step('the exit button leaves a live page', async () => {
    await tap(page, 'EndBtn');
    await until(page, 'the exit confirmation', (s) => s.panels.outManager);
    await tap(page, 'ExitBtn');
    await page.waitForSelector('#ended:not([hidden])', { timeout: 10000 });
    await shot('thanks');
    const status = await page.evaluate(() => window.skyvolley.ended);
    check(status === 0, `exit status ${status}`);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.touchscreen.tap(195, 422)]);
    await ready(page);
  });

  await step('offline reload still boots', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 10000 })
      .catch(() => page.reload({ waitUntil: 'load' }));
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await ready(page);
    const online = await page.evaluate(() => navigator.onLine);
    const s = await until(page, 'the menu', (s) => s.scene === 'Start');
    await sleep(2000);
    const later = await state(page);
    await page.setOfflineMode(false);
    check(!online, 'navigator.onLine still true offline');
    check(later.ads.banner === 'none', `banner ${later.ads.banner} offline`);
    check(s.prefs.myScore === best, `best ${s.prefs.myScore} offline`);
    const caches = await page.evaluate(() => caches.keys());
    check(caches.length === 1 && caches[0].startsWith('skyvolley-'), `caches ${caches}`);
  });

  await step('the seeded headless run in the page gives the native build\'s snapshot', async () => {
    check(fs.existsSync(o.native), `no native build at ${o.native}`);
    const args = ['--headless', '--seed', '1', '--frames', '600'];
    const native = nativeState(o.native, args);
    await page.close();
    await openPage('?headless&seed=1&frames=600&prefs=/tmp/prefs.json');
    const status = await page.evaluate(() => window.skyvolley.ended);
    check(status === 0, `headless run ended with status ${status}`);
    const web = await page.evaluate(() => window.skyvolley.state());
    if (web !== native) {
      const a = web.split('\n'), b = native.split('\n');
      const i = a.findIndex((line, n) => line !== b[n]);
      throw new Error(`snapshots differ from line ${i + 1}: page '${a[i]}', native '${b[i]}'`);
    }
  });

  await step('the console shows no error', async () => {
    check(consoleErrors.length === 0, consoleErrors.join('; '));
  });
} finally {
  await close();
  await server.close();
}

console.log(`screenshots: ${o.shots}`);
if (!ran) {
  // A --only that names no case has tested nothing: that is not a pass.
  console.log(`no browser case matches --only ${o.only.join(',')}`);
  process.exit(1);
}
console.log(failures ? `${failures} browser case(s) failed` : 'all browser cases passed');
process.exit(failures ? 1 : 0);
