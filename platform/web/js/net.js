// The page's side of the link to eggtower-server: whether the page came from one (it
// answers GET healthz), single fetches with a timeout for the wasm's backend client, and
// the analytics queue, sent in batches to POST /v1/events with the client's session.
const SERVER_KEY = 'eggtower.server';
const QUEUE_KEY = 'eggtower.events';
const PROBE_MS = 1500;
const KEEPALIVE_BYTES = 60000; // browsers allow 64 KiB of bodies in flight past a page's end

export const EVENTS_PATH = 'v1/events';
export const MAX_BATCH = 500;         // the server takes at most this many a batch
export const MAX_QUEUED = 2000;       // kept while the server cannot be reached; the oldest go first
export const FLUSH_EVERY_MS = 30000;
export const DROPPED_ID = 'analytics_dropped'; // an event whose value counts the events dropped

function remember(key, value) {
  try { localStorage.setItem(key, value); } catch (e) { /* kept for this visit only */ }
}

function recall(key) {
  try { return localStorage.getItem(key); } catch (e) { return null; }
}

// Paths are relative to the page, so a game served under a folder talks to its own server.
function url(path) { return new URL(path, location.href).href; }

export const net = {
  // Whether the game talks to eggtower-server: the page was served by one now or on an
  // earlier visit (a server that is down now must not hand the game a clock the player
  // can set), never when a plain file server serves it.
  useServer: false,
  token: '',
  bodies: new Map(),
  leaving: false, // between pagehide and pageshow

  // Resolves once it is known whether the page came from eggtower-server: at once when
  // an earlier visit found it (so a slow network never holds up the start), else after
  // one short health check.
  probe() {
    if (recall(SERVER_KEY) === '1') {
      this.useServer = true;
      return Promise.resolve(true);
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), PROBE_MS);
    return fetch(url('healthz'), { cache: 'no-store', signal: abort.signal })
      .then((r) => (r.ok ? r.json() : null))
      .then((body) => !!body && body.status === 'ok', () => false)
      .then((served) => {
        clearTimeout(timer);
        if (served) remember(SERVER_KEY, '1');
        this.useServer = served;
        return this.useServer;
      });
  },

  // One try of a request; reports to the wasm with the status (0: no answer in time or
  // none at all), the round trip and the Retry-After seconds.
  send(id, method, path, body, token, timeoutMs) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const headers = {};
    if (body) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = token;
    const start = performance.now();
    const done = (status, text, retryAfter) => {
      clearTimeout(timer);
      this.bodies.set(id, text);
      globalThis.Module._egg_fetch_done(id, status, performance.now() - start, retryAfter);
    };
    // Sent while the page is hidden or going away (the game's save on pause), the request
    // must outlive the page; the browser takes only small bodies so.
    const keepalive = (document.visibilityState === 'hidden' || this.leaving) && body.length <= KEEPALIVE_BYTES;
    fetch(url(path.replace(/^\//, '')), { method, headers, body: body || undefined, cache: 'no-store', keepalive, signal: abort.signal })
      .then((r) => r.text().then((text) => done(r.status, text, parseInt(r.headers.get('Retry-After') || '0', 10) || 0)))
      .catch((e) => done(0, abort.signal.aborted ? 'timed out' : String(e && e.message || e), 0));
  },
  take(id) {
    const text = this.bodies.get(id) || '';
    this.bodies.delete(id);
    return text;
  },
  session(token) {
    this.token = token;
    events.flush();
  },
};

// Registered before the page's own pagehide handler, which tells the game to save.
if (typeof window !== 'undefined') {
  window.addEventListener('pagehide', () => { net.leaving = true; });
  window.addEventListener('pageshow', () => { net.leaving = false; });
}

// Analytics events waiting for the server, kept in localStorage across visits.
export const events = {
  queue: null,
  sending: false,
  timer: 0,

  load() {
    if (this.queue) return this.queue;
    let q = null;
    try { q = JSON.parse(recall(QUEUE_KEY) || 'null'); } catch (e) { q = null; }
    if (!q || !Array.isArray(q.events)) q = { events: [], dropped: 0 };
    if (!Number.isInteger(q.dropped) || q.dropped < 0) q.dropped = 0;
    q.events = q.events.filter((e) => e && typeof e.id === 'string' && Number.isInteger(e.n));
    q.next = q.events.reduce((n, e) => Math.max(n, e.n + 1), 0);
    return (this.queue = q);
  },
  store() { remember(QUEUE_KEY, JSON.stringify(this.queue)); },

  add(id, value, timeMs) {
    const q = this.load();
    const event = { n: q.next++, id, timeMs: Math.max(0, Math.floor(timeMs)) };
    if (value !== null && Number.isFinite(value)) event.value = value;
    q.events.push(event);
    if (q.events.length > MAX_QUEUED) {
      q.dropped += q.events.length - MAX_QUEUED;
      q.events.splice(0, q.events.length - MAX_QUEUED);
    }
    this.store();
  },

  // Sends the next batch when there is a session and nothing is under way; the events
  // sent leave the queue only when the server has taken them. `leaving`: the page is
  // going away, the request must outlive it.
  flush(leaving = false) {
    const q = this.load();
    if (!net.token || this.sending || (q.events.length === 0 && q.dropped === 0)) return Promise.resolve(false);
    const dropped = q.dropped;
    const batch = q.events.slice(0, dropped ? MAX_BATCH - 1 : MAX_BATCH);
    const last = batch.length ? batch[batch.length - 1].n : -1;
    const sent = batch.map(({ id, timeMs, value }) => (value === undefined ? { id, timeMs } : { id, timeMs, value }));
    if (dropped) sent.unshift({ id: DROPPED_ID, timeMs: Date.now(), value: dropped });
    this.sending = true;
    return fetch(url(EVENTS_PATH), {
      method: 'POST', keepalive: leaving, cache: 'no-store',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + net.token },
      body: JSON.stringify({ events: sent }),
    }).then((r) => {
      if (!r.ok) return false;
      // Events added (or dropped) while the batch was under way stay for the next one.
      q.events = q.events.filter((e) => e.n > last);
      q.dropped = Math.max(0, q.dropped - dropped);
      this.store();
      return true;
    }, () => false).finally(() => { this.sending = false; });
  },

  start() {
    if (this.timer) return;
    this.timer = setInterval(() => this.flush(), FLUSH_EVERY_MS);
    document.addEventListener('visibilitychange', () => { if (document.hidden) this.flush(true); });
    window.addEventListener('pagehide', () => this.flush(true));
  },
};
