#!/usr/bin/env node
// Measures the browser game where players are: Debian's chromium on a phone-sized touch
// screen (390x844), serving the built site (tools/web-build.sh) on loopback. Prints
//   - the bytes the first visit downloads (the page and the service worker's cache), raw and compressed;
//   - the time from navigation to the first frame drawn;
//   - main-thread time per frame in the late game (30 floors at level 300, the middle of
//     the tower) at device pixel ratio 2: update, draw-list fill and Canvas 2D replay, and
//     apart from those the copy to the screen, where a software canvas rasterises the frame;
//   - CPU use of all the browser's processes in the idle steady state (a new game) over 30 s.
// Not a test: figures vary with the machine and its load, so each figure is taken --runs
// times (default 3) and printed as min / median, with the load average before and after.
// Usage: node tools/bench-web.mjs [--runs 3] [--idle-seconds 30] [--late-seconds 10]
//                                 [--only first,late,idle] (some of the three parts)
import { chromium } from 'playwright-core';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { serve } from './serve-web.mjs';
import { chromiumPath, saveText, STORE_KEY, SITE } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? Number(args[i + 1]) : fallback; };
const idleSeconds = option('--idle-seconds', 30);
const lateSeconds = option('--late-seconds', 10);
const runs = Math.max(1, option('--runs', 3));
const only = args.includes('--only') ? args[args.indexOf('--only') + 1].split(',') : ['first', 'late', 'idle'];
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
const ARGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
// "min / median" of the figures, with `digits` decimals.
function spread(values, digits = 1) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
                                   : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  return `${sorted[0].toFixed(digits)} / ${median.toFixed(digits)}`;
}

// CPU seconds (user + system) of a process and all its descendants (here: this script
// and the browser it started; the script's own share is taken off by the caller).
function treeCpuSeconds(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch { /* gone */ }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p; p = parent.get(p)) if (p === root) { total += t; break; }
  }
  return total / 100; // USER_HZ
}

const server = await serve({ root: SITE, port: 0 });
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: ARGS });

console.log(`load average before: ${loadAverage()}; ${runs} runs of each, figures min / median`);

// 1 and 2: the first visit, service worker included.
if (only.includes('first')) {
  const bytes = [], raw = [], files = [], firstFrames = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 3 });
    const page = await context.newPage();
    const before = { ...server.sent };
    await page.goto(url);
    await page.waitForFunction(() => globalThis.EggTower && EggTower.stats.firstFrameAt > 0, null, { timeout: 20000 });
    firstFrames.push(await page.evaluate(() => EggTower.stats.firstFrameAt));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => caches.keys().then(async (keys) => keys.length > 0 &&
      (await (await caches.open(keys[0])).keys()).length >= 7), null, { timeout: 20000 });
    bytes.push(server.sent.encoded - before.encoded);
    raw.push(server.sent.raw - before.raw);
    files.push(server.sent.files - before.files);
    await context.close();
  }
  console.log(`first visit: ${files[0]} files, ${kb(Math.max(...bytes))} transferred compressed ` +
              `(${kb(Math.max(...raw))} raw); budget 250 KB compressed`);
  console.log(`navigation to first frame: ${spread(firstFrames, 0)} ms (loopback); budget 300 ms`);
}

// 3: the late game at pixel ratio 2.
if (only.includes('late')) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 2 });
  const ints = { floors_amount: 30, PLayerLevel: 60, PipeLevel: 150 };
  for (let n = 1; n <= 30; n++) ints[`floor_${n}`] = 300;
  const save = saveText({ money: 4.75e12 }, ints);
  const setup = await context.newPage();
  await setup.goto(url + 'manifest.webmanifest');
  await setup.evaluate(([k, v]) => localStorage.setItem(k, v), [STORE_KEY, save]);
  await setup.close();
  const page = await context.newPage();
  await page.goto(url + '?no-sw');
  await page.waitForFunction(() => globalThis.EggTower && EggTower.stats.frames > 30, null, { timeout: 20000 });
  // Drag to the middle of the tower, as a player scrolling up would.
  const cdp = await context.newCDPSession(page);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: 200, y, id: 1 }] });
  for (let drag = 0; drag < 3; drag++) {
    await touch('touchStart', 780);
    for (let i = 1; i <= 12; i++) { await page.waitForTimeout(16); await touch('touchMove', 780 - i * 55); }
    await page.waitForTimeout(120);
    await touch('touchEnd', 120);
  }
  await page.waitForTimeout(2000);
  const tick = [], fill = [], replay = [], total = [], present = [];
  for (let run = 0; run < runs; run++) {
    await page.evaluate(() => EggTower.stats.reset());
    await page.waitForTimeout(lateSeconds * 1000);
    const s = await page.evaluate(() => ({ ...EggTower.stats }));
    tick.push(s.tick / s.frames); fill.push(s.fill / s.frames); replay.push(s.replay / s.frames);
    total.push((s.tick + s.fill + s.replay) / s.frames); present.push(s.present / s.frames);
  }
  console.log(`late game (30 floors at level 300, pixel ratio 2), ${runs} x ${lateSeconds} s: ` +
              `update ${spread(tick, 2)} ms + fill ${spread(fill, 2)} ms + replay ${spread(replay, 2)} ms = ` +
              `${spread(total, 2)} ms per frame; budget 4 ms`);
  // Not in the three parts: a canvas without a GPU rasterises the replay's drawing on the
  // main thread when the picture is copied to the screen (a phone's GPU does it elsewhere).
  console.log(`  then copied to the screen: ${spread(present, 2)} ms per frame (chromium's software raster of the replay's drawing)`);
  await page.screenshot({ path: fileURLToPath(new URL('../build/web/bench-late-game.png', import.meta.url)) });
  await context.close();
}

// 4: idle CPU of the whole browser (renderer, GPU and browser processes) in a new game.
if (only.includes('idle')) {
  const shares = [], rates = [], costs = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 3 });
    const page = await context.newPage();
    await page.goto(url + '?no-sw');
    await page.waitForFunction(() => globalThis.EggTower && EggTower.stats.frames > 60, null, { timeout: 20000 });
    await page.waitForTimeout(3000);
    const cpuStart = treeCpuSeconds(process.pid) - process.cpuUsage().user / 1e6 - process.cpuUsage().system / 1e6;
    const start = Date.now();
    await page.evaluate(() => EggTower.stats.reset());
    await page.waitForTimeout(idleSeconds * 1000);
    const cpuEnd = treeCpuSeconds(process.pid) - process.cpuUsage().user / 1e6 - process.cpuUsage().system / 1e6;
    const cpu = cpuEnd - cpuStart, wall = (Date.now() - start) / 1000;
    const s = await page.evaluate(() => ({ ...EggTower.stats }));
    shares.push(100 * cpu / wall); rates.push(s.frames / wall); costs.push((s.tick + s.fill + s.replay) / s.frames);
    await context.close();
  }
  console.log(`idle new game, ${runs} x ${idleSeconds} s: ${spread(shares)} % of one core ` +
              `(all browser processes), ${spread(rates, 0)} frames/s, ` +
              `update+fill+replay ${spread(costs, 2)} ms per frame; budget 15 %`);
}
console.log(`load average after: ${loadAverage()}`);

await browser.close();
await new Promise((done) => server.close(done));
