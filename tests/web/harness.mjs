// What the browser tests share: the built site served on a free loopback port, Debian's
// chromium driven by playwright-core (nothing downloaded), a fresh profile per browser,
// a phone context (390x844 CSS pixels at 3 device pixels each, touch), and input as a
// person gives it: taps of about 100 ms, holds of seconds, drags over many pixels.
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tools/serve-web.mjs';

export const SITE = fileURLToPath(new URL('../../build/web/site', import.meta.url));
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Where the first floor's upgrade arrow sits on that screen, in CSS pixels.
export const FLOOR_ARROW = [58, 470];

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (tools/deps.sh installs it)');
}

// A browser on a fresh profile and the site's server (the plain static one unless a
// `url` of a running server is given); close() ends both.
export async function open({ url: given = null } = {}) {
  const server = given ? null : await serve({ root: SITE, port: 0 });
  const profile = mkdtempSync(join(tmpdir(), 'eggtower-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    ...PHONE,
  });
  const url = given || `http://127.0.0.1:${server.address().port}/`;
  return {
    context, server, url,
    async close() {
      await context.close();
      if (server) await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// eggtower-server of the release build serving the site on a free loopback port, with a
// throwaway data folder; null when the release build is not there. stop() ends it
// (SIGTERM) and resolves once it has.
export const SERVER = fileURLToPath(new URL('../../build/release/apps/eggtower-server', import.meta.url));
export async function startServer() {
  if (!existsSync(SERVER)) return null;
  const data = mkdtempSync(join(tmpdir(), 'eggtower-server-'));
  const child = spawn(SERVER, ['--port', '0', '--static', SITE, '--data', data, '--quiet'],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  const ended = new Promise((done) => child.on('exit', done));
  const port = await new Promise((done, fail) => {
    let text = '';
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const found = /listening on [^:]+:(\d+)/.exec(text);
      if (found) done(Number(found[1]));
    });
    child.on('exit', (code) => fail(new Error(`eggtower-server ended (${code}): ${text}`)));
  });
  let stopped = false;
  return {
    url: `http://127.0.0.1:${port}/`,
    async stop() {
      if (!stopped) { stopped = true; child.kill('SIGTERM'); await ended; }
      rmSync(data, { recursive: true, force: true });
    },
  };
}

// Loads the game and waits until it has drawn `frames` frames.
export async function start(page, url, frames = 3) {
  await page.goto(url);
  await waitFrames(page, frames);
}

export async function waitFrames(page, frames) {
  const target = (await page.evaluate(() => globalThis.EggTower ? EggTower.stats.frames : 0)) + frames;
  await page.waitForFunction((n) => globalThis.EggTower && EggTower.stats.frames >= n, target, { timeout: 20000 });
}

// Tells the page it was hidden (or shown again), as switching apps does (headless pages
// never really hide).
export async function hide(page, hidden = true) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Touch input through the DevTools protocol, in CSS pixels: what a finger does.
export class Finger {
  constructor(page, session) { this.page = page; this.session = session; }
  static async on(page) { return new Finger(page, await page.context().newCDPSession(page)); }
  async touch(type, x, y) {
    await this.session.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  }
  async tap(x, y, ms = 100) {
    await this.touch('touchStart', x, y);
    await this.page.waitForTimeout(ms / 2);
    await this.touch('touchMove', x + 1, y);
    await this.page.waitForTimeout(ms / 2);
    await this.touch('touchEnd', x + 1, y);
  }
  async hold(x, y, ms) {
    await this.touch('touchStart', x, y);
    await this.page.waitForTimeout(ms);
    await this.touch('touchEnd', x, y);
  }
  // Moves from (x, y) by (dx, dy) in `steps` moves about a frame apart, then lifts.
  async drag(x, y, dx, dy, steps = 20, pauseBeforeLift = 0) {
    await this.touch('touchStart', x, y);
    for (let i = 1; i <= steps; i++) {
      await this.page.waitForTimeout(16);
      await this.touch('touchMove', x + (dx * i) / steps, y + (dy * i) / steps);
    }
    if (pauseBeforeLift) await this.page.waitForTimeout(pauseBeforeLift);
    await this.touch('touchEnd', x + dx, y + dy);
  }
}

// The picture's pixel at CSS (x, y) as [r, g, b].
export async function pixel(page, x, y) {
  return page.evaluate(([cx, cy]) => {
    const canvas = EggTower.page.canvas;
    const ratio = canvas.width / document.getElementById('game').getBoundingClientRect().width;
    const data = canvas.getContext('2d').getImageData(Math.round(cx * ratio), Math.round(cy * ratio), 1, 1).data;
    return [data[0], data[1], data[2]];
  }, [x, y]);
}

// How many device pixels of the screen, as the browser shows it, differ from a picture
// (any channel, any amount): the game's, or globalThis.shownPicture when a test sets one.
// The game must be paused (the page hidden), so that both are of one frame.
export async function screenDiffers(page) {
  await page.waitForTimeout(100); // the last frame's copies reach the display
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const shot = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const picture = globalThis.shownPicture || EggTower.page.canvas, { width, height } = picture;
    if (shot.width !== width || shot.height !== height) return width * height;
    const canvas = Object.assign(document.createElement('canvas'), { width, height });
    const ctx = canvas.getContext('2d');
    ctx.drawImage(shot, 0, 0);
    const a = ctx.getImageData(0, 0, width, height).data, b = picture.getContext('2d').getImageData(0, 0, width, height).data;
    let differing = 0;
    for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differing++;
    return differing;
  }, png);
}

// --- saves --------------------------------------------------------------------------
// The preferences store's saved form (engine/store/PreferencesStore.h), written here for
// fixtures: "i" int32, "d" the 16 hex digits of a double's bits, "b" 0/1; keys in byte
// order; then "mac " and the tag. Values: numbers are doubles unless listed in `ints`.
import { mac } from '../../platform/web/js/store.js';

export const STORE_KEY = 'eggtower.preferences';
const MAC_KEY = mac.deriveKey(new TextEncoder().encode('eggtower-preferences-v1'));

export function saveText(doubles = {}, ints = {}) {
  const entries = [];
  for (const [key, value] of Object.entries(doubles)) {
    const bits = new DataView(new ArrayBuffer(8));
    bits.setFloat64(0, value);
    let hex = '';
    for (let i = 0; i < 8; i++) hex += bits.getUint8(i).toString(16).padStart(2, '0');
    entries.push([key, `d ${key.length} ${key} ${hex}\n`]);
  }
  for (const [key, value] of Object.entries(ints)) entries.push([key, `i ${key.length} ${key} ${value}\n`]);
  entries.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  const body = 'EggTowerPreferences 1\n' + entries.map((e) => e[1]).join('');
  return body + 'mac ' + mac.tagHex(MAC_KEY, new TextEncoder().encode(body)) + '\n';
}

// Puts a save (as text, one byte per character) into the site's localStorage before the game starts.
export async function preset(context, url, text) {
  const page = await context.newPage();
  await page.goto(url + 'manifest.webmanifest');
  await page.evaluate(([key, value]) => { localStorage.clear(); localStorage.setItem(key, value); }, [STORE_KEY, text]);
  await page.close();
}

// The texts of the last frame, in CSS pixels.
export async function texts(page) {
  return page.evaluate(() => {
    const ratio = EggTower.page.canvas.width / document.getElementById('game').getBoundingClientRect().width;
    return (EggTower.texts || []).map((t) => ({ text: t.text, x: t.x / ratio, y: t.y / ratio }));
  });
}

// Waits until a text matching `pattern` is drawn and has come to rest (popups slide in);
// returns it.
export async function waitText(page, pattern, timeout = 10000) {
  const deadline = Date.now() + timeout;
  let last = await findText(page, pattern, timeout);
  for (;;) {
    await page.waitForTimeout(100);
    const now = await findText(page, pattern, Math.max(1, deadline - Date.now()));
    if (Math.abs(now.x - last.x) < 0.5 && Math.abs(now.y - last.y) < 0.5) return now;
    last = now;
  }
}

async function findText(page, pattern, timeout) {
  const source = pattern instanceof RegExp ? pattern.source : pattern;
  const handle = await page.waitForFunction((src) => {
    const re = new RegExp(src);
    const ratio = EggTower.page.canvas.width / document.getElementById('game').getBoundingClientRect().width;
    const t = (EggTower.texts || []).find((t) => re.test(t.text));
    return t ? { text: t.text, x: t.x / ratio, y: t.y / ratio } : null;
  }, source, { timeout });
  return handle.jsonValue();
}
