// The browser game for a screen reader: a hidden live region says the balance now and
// then (only when it changed, never every frame) and the popup that opened, and the
// buttons on screen are real DOM buttons; pressing one presses the game's button.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, start, waitText, preset, saveText, texts } from './harness.mjs';

// Trucks selling all along, so that the balance changes many times a second.
const SELLING = saveText({ money: 5000, HoneyInPipe: 40 }, { floors_amount: 2, floor_1: 12, floor_2: 4 });

const drawn = async (page, pattern) => (await texts(page)).some((t) => pattern.test(t.text));

test('the live region says the balance every few seconds and the popup that opened; its DOM buttons press the game\'s', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  await preset(browser.context, browser.url, SELLING);
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // Every text the live region is given, with its time.
  await page.addInitScript(() => {
    globalThis.spoken = [];
    new MutationObserver(() => {
      const live = document.getElementById('reader-live');
      if (live && live.dataset.watched !== '1') {
        live.dataset.watched = '1';
        const note = () => { if (live.textContent) globalThis.spoken.push([performance.now(), live.textContent]); };
        new MutationObserver(note).observe(live, { childList: true, characterData: true, subtree: true });
        note();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await start(page, browser.url + '?no-sw');
  await page.evaluate(() => { EggTower.recordTexts = true; });
  const live = page.locator('#reader-live');
  await assert.doesNotReject(live.filter({ hasText: /^Balance: \$[\d,]+$/ }).waitFor({ state: 'attached' }));
  const view = page.getByRole('region', { name: 'Egg Tower' });
  await view.getByRole('button', { name: 'DEPOT' }).waitFor({ state: 'attached' });

  // DEPOT pressed through the DOM opens the game's depot popup; it is said and offered.
  await page.getByRole('button', { name: 'DEPOT' }).dispatchEvent('click');
  await waitText(page, /^Truck speed$/);
  const title = await page.locator('#reader-title').textContent();
  assert.match(title, /^Level 1$/);
  assert.ok(await drawn(page, /^Level 1$/), 'the heading is the popup\'s drawn title');
  await page.waitForFunction((text) => globalThis.spoken.some(([, s]) => s === text), title);
  const popup = page.getByRole('region', { name: title });
  await popup.getByText('Truck speed').waitFor({ state: 'attached' });

  // Its UPGRADE button buys one depot level, as a tap would; Close closes it.
  await popup.getByRole('button', { name: /UPGRADE/ }).dispatchEvent('click');
  await waitText(page, /^Level 2$/);
  await page.locator('#reader-title', { hasText: /^Level 2$/ }).waitFor({ state: 'attached' });
  await page.waitForTimeout(500);
  assert.ok(!(await drawn(page, /^Level 3$/)), 'one press, one level');
  await page.getByRole('button', { name: 'Close' }).dispatchEvent('click');
  await page.waitForFunction(() => !(EggTower.texts || []).some((x) => x.text === 'Truck speed'), null, { timeout: 5000 });
  await page.locator('#reader-title', { hasText: /^Egg Tower$/ }).waitFor({ state: 'attached' });

  // The balance changed in many frames meanwhile; it was said every few seconds at most,
  // each time a new figure.
  await page.waitForTimeout(4500);
  const balances = (await page.evaluate(() => globalThis.spoken)).filter(([, s]) => s.startsWith('Balance: '));
  assert.ok(balances.length >= 2, `the balance was said again after it changed: ${JSON.stringify(balances)}`);
  for (let i = 1; i < balances.length; i++) {
    assert.ok(balances[i][0] - balances[i - 1][0] > 3500, `a few seconds apart: ${JSON.stringify(balances)}`);
    assert.notEqual(balances[i][1], balances[i - 1][1]);
  }
  assert.deepEqual(errors, []);
});
