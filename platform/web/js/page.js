// The page around the game: the screen in device pixels and the safe area, pointer
// events (touch and mouse alike, captured per pointer), page visibility, focus, the
// device id, persistent storage and the service worker.
import { audio } from './audio.js';
import { Screen } from './screen.js';

const DEVICE_KEY = 'eggtower.device';

export const page = {
  module: null,
  canvas: null, // the picture the replay draws, in device pixels (never displayed)
  screen: null, // what shows it (see screen.js)
  element: null, // the screen's element: takes the pointer

  deviceId() {
    let id = null;
    try { id = localStorage.getItem(DEVICE_KEY); } catch (e) { id = null; }
    if (!id) {
      id = 'web-' + (crypto.randomUUID ? crypto.randomUUID()
                                       : Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join(''));
      try { localStorage.setItem(DEVICE_KEY, id); } catch (e) { /* a new id next visit */ }
    }
    return id;
  },

  // The game's wish that the screen stay on, through the Wake Lock API where there is one;
  // the browser drops the lock when the page is hidden, so it is asked again on return.
  awake: false,
  lock: null,
  keepAwake(on) {
    this.awake = on;
    if (!on) { if (this.lock) this.lock.release().catch(() => {}); this.lock = null; return; }
    if (this.lock || document.hidden || !navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then((lock) => {
      this.lock = lock;
      lock.addEventListener('release', () => { if (this.lock === lock) this.lock = null; });
    }).catch(() => {});
  },

  // The safe-area insets in CSS pixels, read from an element padded by env(safe-area-inset-*).
  insets() {
    const probe = document.getElementById('safe-area');
    if (!probe) return [0, 0, 0, 0];
    const style = getComputedStyle(probe);
    return ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'].map((k) => parseFloat(style[k]) || 0);
  },

  resize() {
    const canvas = this.canvas, ratio = window.devicePixelRatio || 1;
    const rect = this.element.getBoundingClientRect();
    const width = Math.max(1, Math.round(rect.width * ratio)), height = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== width || canvas.height !== height || ratio !== this.screen.ratio) {
      this.screen.resize(width, height, ratio, width === rect.width * ratio && height === rect.height * ratio);
      if (this.onCanvasReset) this.onCanvasReset();
    }
    const [l, t, r, b] = this.insets();
    this.module._egg_resize(width, height, ratio, l * ratio, t * ratio, r * ratio, b * ratio);
  },

  // The pointer's place in the picture's pixels.
  point(e) {
    const rect = this.element.getBoundingClientRect();
    return [(e.clientX - rect.left) * (this.canvas.width / rect.width),
            (e.clientY - rect.top) * (this.canvas.height / rect.height)];
  },

  start(module) {
    this.module = module;
    const element = this.element = document.getElementById('game');
    this.screen = new Screen(element);
    this.canvas = this.screen.picture;
    this.resize();
    const refit = () => this.resize();
    window.addEventListener('resize', refit);
    window.addEventListener('orientationchange', refit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
    if (window.ResizeObserver) new ResizeObserver(refit).observe(element);

    const down = new Set();
    const send = (type, e) => {
      const [x, y] = this.point(e);
      module._egg_pointer(type, e.pointerId, x, y);
    };
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      audio.resume(); // inside the gesture, as browsers require
      try { element.setPointerCapture(e.pointerId); } catch (err) { /* released already */ }
      down.add(e.pointerId);
      send(0, e);
    });
    element.addEventListener('pointermove', (e) => {
      if (!down.has(e.pointerId)) return;
      e.preventDefault();
      const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      send(1, events.length ? events[events.length - 1] : e);
    });
    const up = (e) => {
      if (!down.delete(e.pointerId)) return;
      e.preventDefault();
      send(2, e);
    };
    element.addEventListener('pointerup', up);
    element.addEventListener('pointercancel', up);
    element.addEventListener('lostpointercapture', up);
    element.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('gesturestart', (e) => e.preventDefault()); // Safari's pinch zoom

    const releaseAll = () => {
      for (const id of down) module._egg_pointer(2, id, 0, 0);
      down.clear();
    };
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) releaseAll();
      module._egg_visibility(document.hidden ? 1 : 0);
      if (!document.hidden && this.awake) this.keepAwake(true);
    });
    window.addEventListener('pagehide', () => { releaseAll(); module._egg_pagehide(); });
    window.addEventListener('pageshow', (e) => { if (e.persisted) module._egg_visibility(0); });
    window.addEventListener('focus', () => module._egg_focus(1));
    window.addEventListener('blur', () => { releaseAll(); module._egg_focus(0); });

    // The system's wish for less motion: the game's default until the player chooses.
    const motion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
    if (motion) {
      module._egg_reduced_motion(motion.matches ? 1 : 0);
      motion.addEventListener('change', (e) => module._egg_reduced_motion(e.matches ? 1 : 0));
    }

    // Ask the browser not to evict the save under storage pressure.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  },
};

// The service worker caches the app for offline starts; the save lives in localStorage,
// which no update of the cached files touches.
export function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || new URLSearchParams(location.search).has('no-sw')) return;
  window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
}
