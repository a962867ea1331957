// The picture follows the screen's pixel ratio when only the ratio changes (the window
// moved to a screen of another density, or the page zoomed so that its CSS size stays):
// no resize event comes then, yet the canvas must be as sharp as the new ratio asks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, start } from './harness.mjs';

test('a new pixel ratio with the same CSS size gives the picture the new number of pixels', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  const page = await browser.context.newPage();
  await start(page, browser.url + '?no-sw');
  assert.deepEqual(await page.evaluate(() => [EggTower.page.canvas.width, EggTower.page.canvas.height]), [1170, 2532]);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await page.waitForFunction(() => devicePixelRatio === 2, null, { timeout: 5000 });
  await page.waitForFunction(() => EggTower.page.canvas.width === 780 && EggTower.page.canvas.height === 1688, null,
                             { timeout: 5000 }).catch(() => {});
  assert.deepEqual(await page.evaluate(() => [EggTower.page.canvas.width, EggTower.page.canvas.height]), [780, 1688]);
});
