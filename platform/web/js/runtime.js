// The page runtime of the browser game, loaded before eggtower.js: the wasm reaches it
// through the global EggTower (see the EM_JS functions in platform/web/*.cpp).
import { Replayer } from './replay.js';
import { page, registerServiceWorker } from './page.js';
import { storage, mac, backend } from './store.js';
import { audio } from './audio.js';

let replayer = null;

// Frame statistics for tests and the benchmark: totals since the last reset, in ms.
const stats = {
  frames: 0, tick: 0, fill: 0, replay: 0, firstFrameAt: 0,
  reset() { this.frames = 0; this.tick = 0; this.fill = 0; this.replay = 0; },
};

globalThis.EggTower = {
  page, storage, mac, backend, audio, stats,
  replay(buffer, commands, count, points, text, tickMs, fillMs) {
    if (!replayer) {
      replayer = new Replayer(page.canvas);
      page.onCanvasReset = () => replayer.resetState();
    }
    // Tests ask for the texts of each frame (in canvas pixels) by setting recordTexts.
    if (globalThis.EggTower.recordTexts && !replayer.record) replayer.record = [];
    const ms = replayer.play(buffer, commands, count, points, text);
    if (replayer.record) globalThis.EggTower.texts = replayer.record;
    if (stats.firstFrameAt === 0) {
      stats.firstFrameAt = performance.now();
      document.documentElement.dataset.firstFrame = String(stats.firstFrameAt);
    }
    stats.frames++;
    stats.tick += tickMs;
    stats.fill += fillMs;
    stats.replay += ms;
    return ms;
  },
};

registerServiceWorker();
