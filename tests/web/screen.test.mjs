// The screen's layers (a base over all of it, a patch over where the changes stay) on a
// picture of the test's own, laid over the paused game: whatever changes where, the
// browser shows the picture pixel for pixel, and the patch follows the changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, start, hide, screenDiffers } from './harness.mjs';

test('the layers show the picture while a patch is laid, fed, moved, cut down and dropped', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  const page = await browser.context.newPage();
  await start(page, browser.url + '?no-sw');
  await hide(page);
  await page.evaluate(() => {
    const element = document.createElement('div');
    element.style.cssText = 'position:fixed;inset:0;z-index:10';
    document.body.appendChild(element);
    const screen = globalThis.testScreen = new EggTower.Screen(element);
    const ratio = devicePixelRatio, width = innerWidth * ratio, height = innerHeight * ratio;
    screen.resize(width, height, ratio, true);
    globalThis.shownPicture = screen.picture;
    const ctx = screen.picture.getContext('2d');
    const gradient = ctx.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, '#236');
    gradient.addColorStop(1, '#d84');
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, width, height);
    screen.present(null, 0);
    // Frames that each change a 60-pixel square in a new colour, as the replay reports it.
    let n = 0;
    globalThis.changeAt = (spots) => {
      for (const [x, y] of spots) {
        ctx.fillStyle = `hsl(${(n++ * 47) % 360} 70% 50%)`;
        ctx.fillRect(x, y, 60, 60);
        screen.present([[x, y, x + 60, y + 60]], 1);
      }
    };
  });
  const frames = (count, x, y) => page.evaluate(([count, x, y]) =>
    changeAt(Array.from({ length: count }, (_, k) => [x + (k % 3) * 20, y])), [count, x, y]);
  const patch = () => page.evaluate(() => testScreen.patch && [testScreen.patch.x0, testScreen.patch.y0, testScreen.patch.x1, testScreen.patch.y1]);
  const covers = (box, x0, y0, x1, y1) => box && box[0] <= x0 && box[1] <= y0 && box[2] >= x1 && box[3] >= y1;
  assert.equal(await screenDiffers(page), 0, 'the first frame');

  await frames(12, 300, 900);
  const laid = await patch();
  assert.ok(covers(laid, 300, 900, 400, 960) && laid[2] - laid[0] < 200, `a patch over the changes: ${laid}`);
  await frames(6, 300, 900);
  assert.equal(await screenDiffers(page), 0, 'changes inside the patch');
  await page.evaluate(() => changeAt([[900, 2300]]));
  assert.deepEqual(await patch(), laid, 'one change elsewhere leaves the patch');
  assert.equal(await screenDiffers(page), 0, 'a change outside the patch');

  await frames(12, 800, 2200); // the changes moved: the patch follows, then lets go of the old place
  assert.ok(covers(await patch(), 800, 2200, 900, 2260), `the patch moved: ${await patch()}`);
  await frames(12, 800, 2200);
  const moved = await patch();
  assert.ok(covers(moved, 800, 2200, 900, 2260) && moved[1] > 1000, `cut down to the new place: ${moved}`);
  assert.equal(await screenDiffers(page), 0, 'after the patch moved');

  await page.evaluate(() => changeAt(Array.from({ length: 15 }, (_, k) => [[0, 0], [1100, 2400], [500, 1200]][k % 3])));
  assert.equal(await patch(), null, 'changes all over: no patch');
  assert.equal(await screenDiffers(page), 0, 'after the patch was dropped');
});
