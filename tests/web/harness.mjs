// What the browser tests share: the built site served on a free loopback port, Debian's
// chromium driven by playwright-core (nothing downloaded), a fresh profile per browser,
// a phone context (390x844 CSS pixels at 3 device pixels each, touch), and input as a
// person gives it: taps of about 100 ms, holds of seconds, drags over many pixels.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tools/serve-web.mjs';

export const SITE = fileURLToPath(new URL('../../build/web/site', import.meta.url));
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (tools/deps.sh installs it)');
}

// A browser on a fresh profile and the site's server; close() ends both.
export async function open() {
  const server = await serve({ root: SITE, port: 0 });
  const profile = mkdtempSync(join(tmpdir(), 'eggtower-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    ...PHONE,
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    context, server, url,
    async close() {
      await context.close();
      await new Promise((done) => server.close(done));
      rmSync(profile, { recursive: true, force: true });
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

// The canvas's pixel at CSS (x, y) as [r, g, b].
export async function pixel(page, x, y) {
  return page.evaluate(([cx, cy]) => {
    const canvas = document.getElementById('game');
    const ratio = canvas.width / canvas.getBoundingClientRect().width;
    const data = canvas.getContext('2d').getImageData(Math.round(cx * ratio), Math.round(cy * ratio), 1, 1).data;
    return [data[0], data[1], data[2]];
  }, [x, y]);
}
