// The cloud save in the browser against the real eggtower-server: two browsers of one
// player (the same device id on two profiles) never overwrite each other's newer
// progress; the player is asked, and either answer holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, startServer, waitFrames, waitText, Finger, hide, saveText, FLOOR_ARROW, STORE_KEY } from './harness.mjs';

const PLAYER = 'web-e2e-cloud-player';

// A browser of the player with its own save, its page loaded from the server. Each save
// request's method, status and keepalive flag are recorded in `saves`.
async function device(t, server, money) {
  const browser = await open({ url: server.url });
  t.after(() => browser.close());
  const setup = await browser.context.newPage();
  await setup.goto(server.url + 'manifest.webmanifest');
  await setup.evaluate(([key, text, id]) => {
    localStorage.setItem(key, text);
    localStorage.setItem('eggtower.device', id);
  }, [STORE_KEY, saveText({ money }), PLAYER]);
  await setup.close();
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    const real = globalThis.fetch;
    globalThis.saveRequests = [];
    globalThis.fetch = (input, init = {}) => {
      const entry = { method: init.method || 'GET', keepalive: !!init.keepalive, status: 0 };
      const isSave = String(input).endsWith('/v1/save');
      if (isSave) globalThis.saveRequests.push(entry);
      return real(input, init).then((r) => { entry.status = r.status; return r; });
    };
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'no script errors'));
  await page.goto(server.url + '?no-sw');
  await page.evaluate(() => { EggTower.recordTexts = true; });
  await waitFrames(page, 2);
  return { page, finger: await Finger.on(page) };
}

function saves(page) { return page.evaluate(() => globalThis.saveRequests); }

async function waitSaves(page, done, what) {
  for (let i = 0; i < 150; i++) {
    if (done(await saves(page))) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: ${JSON.stringify(await saves(page))}`);
}

// The balance the server holds for the player, logging in as the game does.
async function serverMoney(url) {
  const login = await fetch(url + 'v1/login', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ kind: 'custom', id: PLAYER, titleId: 'EGGT0', createAccount: false }),
  }).then((r) => r.json());
  const save = await fetch(url + 'v1/save', { headers: { Authorization: 'Bearer ' + login.sessionToken } })
    .then((r) => r.json());
  return save.data.money.d;
}

async function press(target, pattern) {
  const button = await waitText(target.page, pattern);
  await target.finger.tap(button.x, button.y);
}

test('two browsers of one player: the newer progress is never overwritten, and keep-this and keep-cloud each hold', async (t) => {
  const server = await startServer();
  if (!server) { t.skip('no release build of eggtower-server (cmake --preset release)'); return; }
  t.after(() => server.stop());

  // The first browser finds no save on the server and puts its own there; the player buys
  // a floor level and hides the page: it pushes again with a request made to outlive the
  // page. (A save that has not changed since it went up is not sent again.)
  const first = await device(t, server, 2.5e6);
  await waitSaves(first.page, (s) => s.some((r) => r.method === 'PUT' && r.status === 200), 'the first save went up');
  await first.finger.tap(...FLOOR_ARROW);
  const upgrade = await waitText(first.page, /^UPGRADE$/);
  await first.finger.tap(upgrade.x, upgrade.y + 20);
  await waitText(first.page, /^Stage 1 - Level 2$/);
  await first.page.keyboard.press('Escape'); // the popup closed
  await hide(first.page);
  await waitSaves(first.page, (s) => s.filter((r) => r.method === 'PUT' && r.status === 200).length === 2,
                  'hiding the page pushed the save');
  const hidden = (await saves(first.page)).filter((r) => r.method === 'PUT');
  assert.deepEqual(hidden.map((r) => r.keepalive), [false, true], 'the push of a hidden page outlives it');
  const cloudMoney = await serverMoney(server.url);
  assert.ok(cloudMoney < 2.5e6 && cloudMoney > 2.4e6, `the save with the purchase went up: ${cloudMoney}`);

  // The second browser is asked, with both sides' figures, and keeps its own progress.
  const second = await device(t, server, 500);
  await waitText(second.page, /^CLOUD SAVE$/, 15000);
  await waitText(second.page, /^THIS DEVICE$/);
  await waitText(second.page, /^\$2\.5M$/);
  await waitText(second.page, /^\$5\d\d$/);
  await press(second, /^KEEP THIS$/);
  await waitSaves(second.page, (s) => s.some((r) => r.method === 'PUT' && r.status === 200), 'this device\'s save went up');
  assert.ok(await serverMoney(server.url) < 1000, 'the second browser\'s progress is the cloud\'s now');
  // Put away, so that its later pushes do not race the first browser's answer.
  await hide(second.page);
  await second.page.waitForTimeout(300);
  await waitSaves(second.page, (s) => s.every((r) => r.status !== 0), 'the second browser\'s last push ended');

  // The first browser comes back: its push is refused, it pulls and asks instead of
  // overwriting the newer progress.
  await hide(first.page, false);
  await waitText(first.page, /^CLOUD SAVE$/, 15000);
  assert.ok((await saves(first.page)).some((r) => r.method === 'PUT' && r.status === 409), 'a stale push was refused');
  assert.ok(await serverMoney(server.url) < 1000, 'nothing overwrote the newer progress');
  await waitText(first.page, /^\$2\.5M$/);
  await waitText(first.page, /^\$5\d\d$/);

  // Keeping the cloud's restarts the first browser's game on it, and a reload keeps it.
  await press(first, /^KEEP CLOUD$/);
  await first.page.waitForFunction(() => !(EggTower.texts || []).some((x) => x.text === 'CLOUD SAVE'), null,
                                   { timeout: 10000 });
  await waitText(first.page, /^\$5\d\d$/);
  await first.page.reload();
  await first.page.evaluate(() => { EggTower.recordTexts = true; });
  await waitFrames(first.page, 30);
  await waitText(first.page, /^\$5\d\d$/);
  assert.ok(!(await first.page.evaluate(() => (EggTower.texts || []).some((x) => x.text === 'CLOUD SAVE'))),
            'nothing left to ask about');
  assert.ok(await serverMoney(server.url) < 1000);
});
