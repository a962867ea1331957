// The save code in the browser: COPY puts it on the page's clipboard, PASTE reads it back,
// refusing a code cut short and showing a whole one (wrapped by a chat app) beside this
// device's progress, and REPLACE restarts the game on it. Taps of about 100 ms.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, start, waitFrames, Finger, preset, saveText, texts, waitText } from './harness.mjs';

// Where the gear sits on the phone screen, in CSS pixels (the top bar's right end).
const GEAR = [359, 33];

async function tapText(page, finger, pattern) {
  const found = await waitText(page, pattern);
  await finger.tap(found.x, found.y);
}

test('a save code goes out through the clipboard and comes back, refused when cut short', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.url });
  await preset(browser.context, browser.url, saveText({ money: 3.5e6 }, { floors_amount: 2 }));
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await start(page, browser.url + '?no-sw');
  await page.evaluate(() => { EggTower.recordTexts = true; });
  await waitFrames(page, 2);
  const finger = await Finger.on(page);

  await finger.tap(...GEAR);
  await tapText(page, finger, /^SAVE CODE$/);
  await tapText(page, finger, /^COPY CODE$/);
  await waitText(page, /^Copied: \d+ characters/);
  const code = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(code, /^EGGSAVE-1-\d+-[0-9A-Z]+-[0-9A-Z]{13}-EGGEND$/);

  await page.evaluate((text) => navigator.clipboard.writeText(text), code.slice(0, 70));
  await tapText(page, finger, /^PASTE CODE$/);
  await waitText(page, /cut short/);

  // Wrapped at 40 characters and lower-cased, as a chat app may pass it on.
  const wrapped = code.toLowerCase().match(/.{1,40}/g).join('\n');
  await page.evaluate((text) => navigator.clipboard.writeText(text), wrapped);
  await tapText(page, finger, /^PASTE CODE$/);
  await waitText(page, /^THE CODE$/);
  assert.equal((await texts(page)).filter((x) => x.text === '2 floors').length, 2, 'both sides show their floors');
  const recent = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes('.kept.recent-')).length);
  const before = await recent();
  await tapText(page, finger, /^REPLACE$/);
  await page.waitForFunction(() => !(EggTower.texts || []).some((x) => x.text === 'THE CODE'), null, { timeout: 5000 });
  await waitFrames(page, 5);
  assert.equal(await recent(), before + 1, 'the replaced progress is kept as a backup');
  await waitText(page, /^\$3\.5\d?M$/); // the game runs again, on the code's balance
});
