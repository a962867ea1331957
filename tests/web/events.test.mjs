// The page's analytics queue without a browser: bounded with the oldest dropped and
// counted, kept across visits, and emptied only by what the server took.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const saved = new Map();
globalThis.localStorage = {
  getItem: (k) => (saved.has(k) ? saved.get(k) : null),
  setItem: (k, v) => saved.set(k, String(v)),
};
globalThis.location = { href: 'http://127.0.0.1:8080/' };
const { net, events, MAX_QUEUED, MAX_BATCH, DROPPED_ID } = await import('../../platform/web/js/net.js');

// The server as the queue sees it: each batch sent, answered by `answer` once released.
function server(answer) {
  const batches = [];
  globalThis.fetch = (url, init) => new Promise((done, fail) => {
    batches.push({ url, init, events: JSON.parse(init.body).events, release: () => answer(done, fail) });
  });
  return batches;
}
const ok = (done) => done({ ok: true, status: 200 });

function fresh() {
  saved.clear();
  events.queue = null;
  net.token = 'ab'.repeat(32);
}

test('a full queue drops its oldest events, counts them, and the count goes with the next batch', async () => {
  fresh();
  for (let i = 0; i < MAX_QUEUED + 5; i++) events.add(`e${i}`, i % 2 ? i : null, 1000 + i);
  assert.equal(events.load().events.length, MAX_QUEUED);
  assert.equal(events.load().events[0].id, 'e5');

  const batches = server(ok);
  const sending = events.flush();
  assert.equal(batches.length, 1);
  const sent = batches[0];
  assert.equal(sent.url, 'http://127.0.0.1:8080/v1/events');
  assert.equal(sent.init.headers.Authorization, 'Bearer ' + net.token);
  assert.equal(sent.events.length, MAX_BATCH);
  assert.deepEqual(sent.events[0].id, DROPPED_ID);
  assert.equal(sent.events[0].value, 5);
  assert.deepEqual(sent.events[1], { id: 'e5', timeMs: 1005, value: 5 }, 'no queue bookkeeping on the wire');
  assert.deepEqual(sent.events[2], { id: 'e6', timeMs: 1006 });
  sent.release();
  assert.equal(await sending, true);
  assert.equal(events.load().dropped, 0);
  assert.equal(events.load().events.length, MAX_QUEUED - (MAX_BATCH - 1));
  assert.equal(events.load().events[0].id, `e${5 + MAX_BATCH - 1}`);
});

test('a failed batch keeps its events; events raised while one is under way stay for the next', async () => {
  for (const answer of [(done) => done({ ok: false, status: 503 }), (done, fail) => fail(new TypeError('offline'))]) {
    fresh();
    events.add('a', null, 1);
    const batches = server(answer);
    const sending = events.flush();
    events.add('b', null, 2);
    assert.equal(await events.flush(), false, 'one batch at a time');
    batches[0].release();
    assert.equal(await sending, false);
    assert.deepEqual(events.load().events.map((e) => e.id), ['a', 'b']);
  }
  const batches = server(ok);
  const sending = events.flush();
  events.add('c', null, 3);
  batches[0].release();
  await sending;
  assert.deepEqual(events.load().events.map((e) => e.id), ['c']);
});

test('the queue outlives the page and nothing is sent without a session', async () => {
  fresh();
  net.token = '';
  events.add('kept', 2.5, 7);
  const batches = server(ok);
  assert.equal(await events.flush(), false);
  assert.equal(batches.length, 0);
  events.queue = null; // the next visit reads it back
  assert.deepEqual(events.load().events.map((e) => [e.id, e.value]), [['kept', 2.5]]);
  events.add('next', null, 8);
  assert.ok(events.load().events[1].n > events.load().events[0].n, 'numbering goes on after a reload');

  saved.set('eggtower.events', '{"events": [1, {"id": 5}], "dropped": -3}'); // damaged by hand
  events.queue = null;
  assert.deepEqual(events.load(), { events: [], dropped: 0, next: 0 });
});
