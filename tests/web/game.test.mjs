// The browser game end to end in Debian's chromium on a phone-sized touch screen: the
// first frame, buying with taps and holds, scrolling by drag, popups, saves across
// reloads and hidden pages, a full storage, offline starts and a desktop save.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { open, start, waitFrames, Finger, hide, pixel, preset, saveText, screenDiffers, texts, waitText, FLOOR_ARROW,
         STORE_KEY } from './harness.mjs';

// A fresh browser with the page loaded (the service worker off unless asked), texts recorded.
async function game(t, { save = null, serviceWorker = false } = {}) {
  const browser = await open();
  t.after(() => browser.close());
  if (save) await preset(browser.context, browser.url, save);
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  const url = browser.url + (serviceWorker ? '' : '?no-sw');
  await start(page, url);
  await page.evaluate(() => { EggTower.recordTexts = true; });
  await waitFrames(page, 2);
  return { browser, page, url, finger: await Finger.on(page) };
}

// What the screen shows against the game's picture, the game paused meanwhile.
async function shownDiffers(page) {
  await hide(page);
  const differing = await screenDiffers(page);
  await hide(page, false);
  return differing;
}

async function hasText(page, pattern) {
  return (await texts(page)).some((t) => pattern.test(t.text));
}

// The stored save as text, or null.
function storedSave(page) {
  return page.evaluate((key) => localStorage.getItem(key), STORE_KEY);
}

test('the first frame is drawn soon, at the canvas size times the pixel ratio', async (t) => {
  const { page } = await game(t);
  const size = await page.evaluate(() => [EggTower.page.canvas.width, EggTower.page.canvas.height]);
  assert.deepEqual(size, [1170, 2532]);
  const firstFrame = await page.evaluate(() => EggTower.stats.firstFrameAt);
  assert.ok(firstFrame > 0, 'first frame recorded');
  // Grass behind the tower, the dark money bar at the top, the blue depot button at the bottom.
  const [grass, bar, depot] = [await pixel(page, 195, 200), await pixel(page, 290, 20), await pixel(page, 322, 820)];
  assert.ok(grass[1] > grass[0] && grass[1] > grass[2] && grass[1] > 150, `grass is green: ${grass}`);
  assert.ok(bar[0] < 110 && bar[1] < 110, `the money bar is dark: ${bar}`);
  assert.ok(depot[2] > depot[0] + 60, `the depot button is blue: ${depot}`);
  assert.ok(await hasText(page, /^\$0$/), 'the balance shows $0');
});

test('redrawing only what changed, and chickens copied from kept pictures, leave the same picture as drawing it all', async (t) => {
  const { page } = await game(t, { save: saveText({ money: 500, HoneyInPipe: 40 }, { floors_amount: 2, floor_1: 12, floor_2: 4 }) });
  // The floors stay still while the chickens walk: after a second they come from the backdrop.
  await page.waitForFunction(() => EggTower.stats.backdrop > 0, null, { timeout: 10000 });
  await page.evaluate(() => EggTower.stats.reset());
  // Looked at now and then while the chickens walk, each time against a whole redraw of
  // the same frame. Skia smooths line ends a little differently under a clip (up to about
  // 40 levels of 255, now and then a pixel or two past 64); a shape left behind or missed
  // differs by far more, and in far more pixels.
  // Then the same frame drawn whole from the kept chicken pictures against drawn shape by
  // shape: a copy turned with the chicken is smoothed a little differently at its edges; a
  // chicken missing, misplaced or in the wrong pose differs in thousands of pixels.
  const differing = [], shapes = [];
  for (let k = 0; k < 12; k++) {
    await page.waitForTimeout(150);
    differing.push(await page.evaluate(() => EggTower.redrawWhole(64)));
    // (and drawn from the pictures again, which the next partial redraws build on)
    shapes.push(await page.evaluate(() => { const n = EggTower.redrawWhole(64, true); EggTower.redrawWhole(0); return n; }));
  }
  const share = await page.evaluate(() => EggTower.stats.redrawn / EggTower.stats.frames);
  assert.ok(share < 0.5, `most frames were partial (${share.toFixed(2)} of the canvas per frame)`);
  // A stray pixel or two at a clipped edge is smoothing; a shape left behind is dozens.
  assert.ok(differing.every((n) => n <= 4), `pixels that differ from a whole redraw: ${differing}`);
  assert.ok(await page.evaluate(() => EggTower.stats.backdrop > 0), 'the backdrop was kept through the checks');
  assert.ok(await page.evaluate(() => EggTower.stats.pictures > 0), 'chickens were drawn from kept pictures');
  assert.ok(shapes.every((n) => n <= 100), `pixels where kept pictures differ from the shapes: ${shapes}`);
});

test('the late game looks the same from kept pictures as drawn shape by shape, also on a smaller screen of lower pixel ratio', async (t) => {
  const ints = { floors_amount: 30, PLayerLevel: 60, PipeLevel: 150 };
  for (let n = 1; n <= 30; n++) ints[`floor_${n}`] = 300;
  const { page, finger } = await game(t, { save: saveText({ money: 4.75e12 }, ints) });
  await finger.drag(200, 700, 0, -500, 12); // up the tower: a hundred chickens and more on screen
  // Each frame drawn whole from the pictures, then shape by shape (see above).
  const compare = async () => {
    await page.waitForFunction(() => EggTower.stats.backdrop > 0 && EggTower.stats.pictures > 0, null, { timeout: 10000 });
    const shapes = [];
    for (let k = 0; k < 4; k++) {
      await page.waitForTimeout(150);
      shapes.push(await page.evaluate(() => { const n = EggTower.redrawWhole(64, true); EggTower.redrawWhole(0); return n; }));
    }
    return shapes;
  };
  const before = await compare();
  // The chickens and barns come as their groups alone, the pictures kept (the shapes
  // compared with above are the same frame filled again whole).
  assert.ok(await page.evaluate(() => EggTower.stats.kept > 100), 'groups came without their shapes');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 780, deviceScaleFactor: 2, mobile: true });
  await page.waitForFunction(() => EggTower.page.canvas.width === 720, null, { timeout: 5000 });
  const after = await compare();
  // About 200 smoothed edge pixels of 150 chickens at ratio 3; one chicken wrong is thousands.
  assert.ok([...before, ...after].every((n) => n <= 600), `pixels where kept pictures differ from the shapes: ${before} at ratio 3, ${after} at 2`);
});

test('the screen shows the picture pixel for pixel: at rest, while scrolling and turned sideways', async (t) => {
  const ints = { floors_amount: 8 };
  for (let n = 1; n <= 8; n++) ints[`floor_${n}`] = 10;
  const { page, finger } = await game(t, { save: saveText({ money: 100 }, ints) });
  // At rest the walking chickens soon get a small canvas of their own over the screen's.
  await page.waitForFunction(() => EggTower.page.screen.patch !== null, null, { timeout: 5000 });
  assert.equal(await shownDiffers(page), 0, 'at rest');
  await finger.drag(200, 700, 0, -250, 5); // a flick: the tower coasts, every frame changes all
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => EggTower.page.screen.patch), null, 'no patch while all of it moves');
  assert.equal(await shownDiffers(page), 0, 'while coasting');
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => EggTower.page.canvas.width === 2532 && EggTower.page.canvas.height === 1170);
  await waitFrames(page, 3);
  assert.equal(await shownDiffers(page), 0, 'turned sideways');
});

test('a tap on the floor arrow opens its popup; a tap on UPGRADE buys one level, a hold keeps buying', async (t) => {
  const { page, finger } = await game(t, { save: saveText({ money: 1e9 }) });
  await finger.tap(...FLOOR_ARROW);
  await waitText(page, /^Chickens$/);
  const upgrade = await waitText(page, /^UPGRADE$/);
  await finger.tap(upgrade.x, upgrade.y + 20);
  await waitText(page, /^Stage 1 - Level 2$/);
  await page.waitForTimeout(500);
  assert.ok(!(await hasText(page, /Level 3$/)), 'one tap, one level');

  await finger.hold(upgrade.x, upgrade.y + 20, 2500);
  await waitFrames(page, 2);
  const title = (await texts(page)).find((x) => /^Stage 1 - Level \d+$/.test(x.text) && x.y < 300);
  const level = Number(title.text.split(' ').pop());
  assert.ok(level >= 12, `a 2.5 s hold repeats from the first second on (level ${level})`);
});

test('the popup closes with its X, and the depot popup opens from its button', async (t) => {
  const { page, finger } = await game(t);
  const depot = await waitText(page, /^DEPOT$/);
  await finger.tap(depot.x, depot.y);
  await waitText(page, /^Truck speed$/);
  const sound = await page.evaluate(() => ({
    state: EggTower.audio.context && EggTower.audio.context.state, clips: EggTower.audio.clips.length }));
  assert.equal(sound.state, 'running', 'the tap started the sound');
  // The click, and the music loop that starts with the sound.
  assert.ok(sound.clips >= 1, `the tap played the click (${sound.clips} clips)`);
  const close = (await texts(page)).find((x) => x.text === 'X');
  await finger.tap(close.x, close.y);
  await page.waitForFunction(() => !(EggTower.texts || []).some((x) => x.text === 'Truck speed'), null, { timeout: 5000 });
});

test('the safe area keeps the top bar and the buttons clear of a notch and a home bar', async (t) => {
  const { page } = await game(t);
  const before = await waitText(page, /^\$0$/);
  const depotBefore = await waitText(page, /^DEPOT$/);
  // What env(safe-area-inset-*) gives on a phone with a notch: 47 px at the top, 34 at the bottom.
  await page.evaluate(() => {
    document.getElementById('safe-area').style.padding = '47px 0 34px 0';
    window.dispatchEvent(new Event('resize'));
  });
  await page.waitForTimeout(300);
  const after = await waitText(page, /^\$0$/);
  const depotAfter = await waitText(page, /^DEPOT$/);
  assert.ok(after.y - before.y > 30, `the balance moved down below the notch (${before.y} -> ${after.y})`);
  assert.ok(depotBefore.y - depotAfter.y > 20, `the buttons moved up above the home bar (${depotBefore.y} -> ${depotAfter.y})`);
});

test('a drag scrolls the tower and a fling keeps it coasting', async (t) => {
  const ints = { floors_amount: 12 };
  for (let n = 1; n <= 12; n++) ints[`floor_${n}`] = 10;
  const { page, finger } = await game(t, { save: saveText({ money: 100 }, ints) });
  const label = (list, n) => list.find((x) => x.text === `Stage ${n} - Level 10`);
  const before = await waitText(page, /^Stage 2 - Level 10$/);
  await finger.drag(200, 700, 0, -300, 25, 200); // slow, then held still before lifting: no fling
  await page.waitForTimeout(300);
  const after = label(await texts(page), 2);
  assert.ok(after, 'the second floor is still on screen');
  const moved = before.y - after.y;
  assert.ok(moved > 270 && moved < 330, `the tower followed the finger (${moved} px for 300)`);

  await finger.drag(200, 600, 0, -250, 5); // a quick flick
  const lifted = await texts(page);
  await page.waitForTimeout(400);
  const coasted = await texts(page);
  const n = [5, 6, 7, 8, 9].find((k) => label(lifted, k) && label(coasted, k));
  assert.ok(n, 'a floor seen at the lift and after it');
  assert.ok(label(coasted, n).y < label(lifted, n).y - 20,
            `the tower kept moving after the lift (${label(lifted, n).y} -> ${label(coasted, n).y})`);
});

test('hiding the page saves, and progress survives a reload', async (t) => {
  const { page, finger } = await game(t, { save: saveText({ money: 1e9 }) });
  await finger.tap(...FLOOR_ARROW);
  const upgrade = await waitText(page, /^UPGRADE$/);
  const buy = async (level) => {
    await finger.tap(upgrade.x, upgrade.y + 20);
    await waitText(page, new RegExp(`^Stage 1 - Level ${level}$`));
  };
  await buy(2);

  await hide(page);
  const saved = await storedSave(page);
  assert.match(saved, /\ni 7 floor_1 2\n/, 'the hidden page saved the new level');
  assert.match(saved, /^EggTowerPreferences 1\n[^]*\nmac [0-9a-f]{64}\n$/);
  await hide(page, false);
  await waitFrames(page, 3);

  await buy(3); // not saved yet: leaving the page must save it
  await page.reload();
  await page.evaluate(() => { EggTower.recordTexts = true; });
  await waitText(page, /^Stage 1 - Level 3$/);
});

test('a full storage keeps the previous save and says so', async (t) => {
  const { page, finger } = await game(t, { save: saveText({ money: 1e9 }) });
  const warnings = [];
  page.on('console', (m) => warnings.push(m.text()));
  const before = await storedSave(page);
  await page.evaluate(() => {
    Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await finger.tap(...FLOOR_ARROW);
  const upgrade = await waitText(page, /^UPGRADE$/);
  await finger.tap(upgrade.x, upgrade.y + 20);
  await waitText(page, /^Stage 1 - Level 2$/);
  await hide(page);
  assert.equal(await storedSave(page), before, 'the previous save is intact');
  assert.ok(warnings.some((w) => /storage is full/.test(w)), `a warning says so: ${warnings.join(' | ')}`);
});

test('after the first visit the game starts with no network at all, at its address or by its file name', async (t) => {
  const { browser, page } = await game(t, { serviceWorker: true });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => caches.keys().then((k) => k.length > 0));
  browser.server.closeAllConnections();
  await new Promise((done) => browser.server.close(done));
  browser.server.close = (done) => done(); // already closed
  await page.reload();
  await page.waitForFunction(() => globalThis.EggTower && EggTower.stats.frames > 3, null, { timeout: 20000 });
  const grass = await pixel(page, 195, 200);
  assert.ok(grass[1] > 150, `drawn offline: ${grass}`);
  await page.goto(new URL('index.html', page.url()).href); // the page by its file name, kept once as './'
  await page.waitForFunction(() => globalThis.EggTower && EggTower.stats.frames > 3, null, { timeout: 20000 });
});

test('a save made by the desktop game loads in the browser', async (t) => {
  const shots = fileURLToPath(new URL('../../build/release/apps/eggtower-shots', import.meta.url));
  if (!existsSync(shots)) { t.skip('the desktop build is not there (cmake --preset release)'); return; }
  const folder = mkdtempSync(join(tmpdir(), 'eggtower-desktop-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  execFileSync(shots, ['--write-store', 'late-game', folder], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy' } });
  const bytes = readFileSync(join(folder, 'eggtower', 'preferences'));
  const { page } = await game(t, { save: bytes.toString('latin1') });
  await waitText(page, /^\$4\.75T$/);
  await waitText(page, /^Level 60$/);
  await waitText(page, /^Stage 1 - Level 300$/);
});
