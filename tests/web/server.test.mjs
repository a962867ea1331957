// The browser game served by the real eggtower-server: it logs in, takes the server's
// clock (not the device's, which the player can set), sends its analytics when the page
// is hidden, and still starts from its service worker once the server is gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, startServer, waitFrames, waitText, Finger, saveText } from './harness.mjs';

const HOUR_MS = 3600 * 1000;

// Tells the page it was hidden, as switching apps does.
async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

test('served by eggtower-server: its clock and analytics reach the game, which starts without it later', async (t) => {
  const server = await startServer();
  if (!server) { t.skip('no release build of eggtower-server (cmake --preset release)'); return; }
  t.after(() => server.stop());
  const browser = await open({ url: server.url });
  t.after(() => browser.close());

  // Saved three hours ago by the trusted clock, while the device's clock claims ten seconds.
  const savedAt = Date.now() - 3 * HOUR_MS;
  const setup = await browser.context.newPage();
  await setup.goto(server.url + 'manifest.webmanifest');
  await setup.evaluate((text) => localStorage.setItem('eggtower.preferences', text),
                       saveText({ gc_ts: savedAt / 1000, money: 100 }));
  await setup.close();

  const page = await browser.context.newPage();
  await page.addInitScript((fake) => {
    const real = Date.now, offset = fake - real();
    Date.now = () => real() + offset;
  }, savedAt + 10000);
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url);
  await page.evaluate(() => { EggTower.recordTexts = true; });

  await waitText(page, /^WELCOME BACK!$/, 15000);
  assert.ok(log.some((l) => /Backend: logged/.test(l)), log.join('\n'));
  const elapsed = log.map((l) => /Elapsed: ([\d.e+]+)/.exec(l)).find(Boolean);
  assert.ok(elapsed && Math.abs(Number(elapsed[1]) - 3 * 3600) < 60, `the server's three hours: ${elapsed}`);

  // Claiming raises an analytics event; hiding the page sends it.
  const claim = await waitText(page, /^CLAIM$/);
  const finger = await Finger.on(page);
  const sent = page.waitForRequest((r) => r.url().endsWith('/v1/events') && r.method() === 'POST');
  await finger.tap(claim.x, claim.y);
  await page.waitForFunction(() => EggTower.events.load().events.length > 0);
  await hide(page);
  const request = await sent;
  assert.equal((await request.response()).status(), 200);
  // (An ad that loaded meanwhile on a slow machine may have its event in the batch too.)
  assert.deepEqual(request.postDataJSON().events.map((e) => e.id).filter((id) => !id.startsWith('AD:')),
                   ['OfflineIncome:1xCollected']);
  await page.waitForFunction(() => EggTower.events.load().events.length === 0);

  // After this first visit the service worker has the game; the server goes away.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => caches.keys().then((k) => k.length > 0));
  await server.stop();
  log.length = 0;
  await page.reload();
  await waitFrames(page, 5);
  // The login fails after its tries and the game goes on without a trusted clock.
  for (let i = 0; i < 100 && !log.some((l) => /first API call/.test(l)); i++) await page.waitForTimeout(100);
  assert.ok(log.some((l) => /LoginWithCustomId failed: cannot reach the server/.test(l)), log.join('\n'));
  await waitFrames(page, 5);
  assert.deepEqual(errors, []);
});

test('a busy server is tried again and a garbled answer reaches the game as a failure', async (t) => {
  const browser = await open();
  t.after(() => browser.close());
  const page = await browser.context.newPage();
  const json = (route, status, body) => route.fulfill({ status, contentType: 'application/json', body });
  const calls = { login: 0, time: 0 };
  await page.route('**/healthz', (route) => json(route, 200, '{"status":"ok"}'));
  await page.route('**/v1/login', (route) => (++calls.login === 1
    ? json(route, 503, '{"error":"storage unavailable"}')
    : json(route, 200, JSON.stringify({ playerId: '1', sessionToken: 'ab'.repeat(32), serverTimeMs: Date.now(),
                                        expiresInSeconds: 600 }))));
  await page.route('**/v1/time', (route) => { calls.time++; return json(route, 200, '{"serverTimeMs":"soon"}'); });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  await page.goto(browser.url + '?no-sw');
  await waitFrames(page, 3);
  for (let i = 0; i < 100 && !log.some((l) => /TimeController:OnError/.test(l)); i++) await page.waitForTimeout(100);
  assert.equal(calls.login, 2, 'the busy answer was tried again');
  assert.ok(log.some((l) => /Backend: logged/.test(l)), log.join('\n'));
  assert.ok(log.some((l) => /TimeController:OnError: bad answer from the server/.test(l)), log.join('\n'));
  assert.equal(calls.time, 1, 'a garbled answer is not tried again');
  await waitFrames(page, 3);
});
