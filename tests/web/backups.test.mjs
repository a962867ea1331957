// The rolling backups in the browser's storage ("<store>.kept.<name>" keys): saves a
// minute or more apart each leave one, only the last few are kept (plus one a day), and
// a damaged save is kept aside while the previous copy loads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, start, waitFrames, hide, preset, saveText, STORE_KEY } from './harness.mjs';

const KEPT = STORE_KEY + '.kept.';
const NOON = Date.UTC(2026, 11, 23, 12, 0, 0); // the device's clock in this test: far from midnight

function kept(page) {
  return page.evaluate((prefix) => {
    const found = {};
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.startsWith(prefix)) found[key.slice(prefix.length)] = localStorage.getItem(key);
    }
    return found;
  }, KEPT);
}

// Moves the page's wall clock on.
function advance(page, ms) {
  return page.evaluate((by) => { globalThis.clockAdvanceMs += by; }, ms);
}

// Hides the page, which saves; resolves once the stored save has changed.
async function saveByHiding(page) {
  const before = await page.evaluate((key) => localStorage.getItem(key), STORE_KEY);
  await hide(page);
  await page.waitForFunction(([key, old]) => localStorage.getItem(key) !== old, [STORE_KEY, before]);
  await hide(page, false);
  await waitFrames(page, 3);
}

test('saves a minute apart leave backups, only the last five (and the day\'s); a damaged save is kept aside', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  await preset(browser.context, browser.url, saveText({ money: 1234, gc_ts: NOON / 1000 }, { floors_amount: 1 }));
  await browser.context.addInitScript((noon) => {
    const real = Date.now, offset = noon - real();
    globalThis.clockAdvanceMs = 0;
    Date.now = () => real() + offset + globalThis.clockAdvanceMs;
  }, NOON);
  let page = await browser.context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await start(page, browser.url + '?no-sw');

  // Seven saves 61 s apart, and one more within the same minute.
  for (let i = 0; i < 7; i++) {
    if (i > 0) await advance(page, 61000);
    await saveByHiding(page);
  }
  await advance(page, 20000);
  await saveByHiding(page);

  const backups = await kept(page);
  const names = Object.keys(backups).sort();
  const recent = names.filter((n) => n.startsWith('recent-'));
  assert.equal(recent.length, 5, `the last five saves a minute apart: ${names}`);
  const daily = names.filter((n) => n.startsWith('daily-'));
  assert.ok(daily.length === 1 && /^daily-20261223-1200\d\d$/.test(daily[0]), `one for the day: ${daily}`);
  assert.equal(names.length, 6, `nothing else kept: ${names}`);
  // The newest is the seventh save's (at 12:06:06 on the device's clock and the second or
  // two the test takes), not the one 20 s after it; the oldest is the third's.
  assert.match(recent[recent.length - 1], /^recent-20261223-12060\d$/);
  assert.match(recent[0], /^recent-20261223-12020\d$/);
  for (const name of names) {
    assert.match(backups[name], /^EggTowerPreferences 1\n[^]*\nmac [0-9a-f]{64}\n$/, `${name} is a whole signed save`);
    assert.ok(backups[name].length < 64 * 1024, `${name} is bounded in size`);
  }

  // A save changed behind the game's back (while no page runs it): kept aside under its
  // time, and the previous copy loads; the next save is a good one again and the damaged
  // copy stays.
  await page.close();
  const setup = await browser.context.newPage();
  await setup.goto(browser.url + 'manifest.webmanifest');
  const good = await setup.evaluate((key) => localStorage.getItem(key), STORE_KEY);
  const damaged = good.replace(/^(d \d+ money [0-9a-f]{15})([0-9a-f])/m,
                               (all, head, last) => head + (last === '0' ? '1' : '0'));
  assert.notEqual(damaged, good);
  await setup.evaluate(([key, text]) => localStorage.setItem(key, text), [STORE_KEY, damaged]);
  await setup.close();
  page = await browser.context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  log.length = 0;
  await start(page, browser.url + '?no-sw');
  const line = log.find((l) => /the saved copy is damaged/.test(l));
  assert.match(line || log.join('\n'), /kept as damaged-\d{8}-\d{6}; using the backup copy/);
  const aside = Object.entries(await kept(page)).filter(([n]) => n.startsWith('damaged-'));
  assert.equal(aside.length, 1);
  assert.equal(aside[0][1], damaged, 'the damaged save is kept byte for byte');
  await saveByHiding(page);
  const now = await page.evaluate((key) => localStorage.getItem(key), STORE_KEY);
  assert.notEqual(now, damaged);
  assert.match(now, /\nmac [0-9a-f]{64}\n$/);
  assert.equal(Object.keys(await kept(page)).filter((n) => n.startsWith('damaged-')).length, 1);
  assert.deepEqual(errors, []);
});
