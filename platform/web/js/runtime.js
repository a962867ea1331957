// The page runtime of the browser game, loaded before eggtower.js: the wasm reaches it
// through the global EggTower (see the EM_JS functions in platform/web/*.cpp).
import { Replayer, FONT_FAMILY } from './replay.js';
import { page, registerServiceWorker } from './page.js';
import { Screen } from './screen.js';
import { storage, mac, backend } from './store.js';
import { audio } from './audio.js';
import { net, events } from './net.js';
import { reader } from './reader.js';

let replayer = null;
let refitQueued = false; // a refit for a new pixel ratio waits for the frame to end

// Frame statistics for tests and the benchmark: totals since the last reset, in ms.
const stats = {
  frames: 0, tick: 0, fill: 0, replay: 0, firstFrameAt: 0,
  present: 0, // copying what was drawn again to the screen's layers (and, on a software canvas, rasterising it)
  redrawn: 0, // the share of the canvas drawn again, summed over the frames
  backdrop: 0, // the leading commands drawn from the replay's backdrop in the last frame
  pictures: 0, // the group pictures the replay keeps
  kept: 0, // the groups that came kept (without their shapes) in the last frame drawn
  reset() { this.frames = 0; this.tick = 0; this.fill = 0; this.replay = 0; this.present = 0; this.redrawn = 0; },
};

globalThis.EggTower = {
  page, storage, mac, backend, audio, stats, net, events, reader,
  Screen, // for tests: the screen's layers over a picture of their own
  // Settles before the game starts: whether it talks to eggtower-server.
  serverKnown: net.probe(),
  // For tests: how many pixels of the canvas differ by more than `tolerance` (0-255, any
  // channel) from drawing the last frame again whole (with `shapes`, groups shape by shape).
  redrawWhole(tolerance, shapes = false) {
    const canvas = page.canvas, ctx = canvas.getContext('2d');
    const before = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    if (shapes) page.module._egg_fill_whole(); // the same frame with the shapes of the groups sent kept
    replayer.replayLastWhole(shapes);
    page.screen.present(null, 0);
    const after = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < before.length; i += 4) {
      if (Math.abs(before[i] - after[i]) > tolerance || Math.abs(before[i + 1] - after[i + 1]) > tolerance ||
          Math.abs(before[i + 2] - after[i + 2]) > tolerance) differing++;
    }
    return differing;
  },
  takeWhole(buffer, commands, count, points, text) {
    replayer.takeWhole(buffer, commands, count, points, text);
  },
  replay(buffer, commands, count, points, text, tickMs, fillMs) {
    if (!replayer) {
      replayer = new Replayer(page.canvas, page.module);
      page.onCanvasReset = () => replayer.invalidate();
    }
    // Tests ask for the texts of each frame (in canvas pixels) by setting recordTexts.
    if (globalThis.EggTower.recordTexts && !replayer.record) {
      replayer.record = [];
      replayer.invalidate(); // a whole frame, so that every text is seen
    }
    // A new pixel ratio with the same CSS size (the window moved to a screen of another
    // density, a zoom) fires no resize: the frame looks, and the page refits once the
    // frame has returned (not inside it).
    if ((window.devicePixelRatio || 1) !== page.screen.ratio && !refitQueued) {
      refitQueued = true;
      queueMicrotask(() => { refitQueued = false; page.resize(); });
    }
    const ms = replayer.play(buffer, commands, count, points, text);
    // What was drawn again reaches the screen: nothing, some boxes, or the whole picture.
    // A software canvas rasterises what the replay drew only here, when it is copied.
    const presentStart = performance.now();
    if (replayer.redrawn === 1) page.screen.present(null, 0);
    else if (replayer.redrawn > 0) page.screen.present(replayer.rects, replayer.rectCount);
    stats.present += performance.now() - presentStart;
    if (replayer.record) globalThis.EggTower.texts = replayer.record;
    if (stats.firstFrameAt === 0) {
      stats.firstFrameAt = performance.now();
      document.documentElement.dataset.firstFrame = String(stats.firstFrameAt);
    }
    stats.frames++;
    stats.tick += tickMs;
    stats.fill += fillMs;
    stats.replay += ms;
    stats.redrawn += replayer.redrawn;
    stats.backdrop = replayer.backdropCount;
    stats.pictures = replayer.pictureCount();
    if (replayer.redrawn > 0) stats.kept = replayer.keptDrawn;
    return ms;
  },
};

registerServiceWorker();

// The canvas finds its fonts the first time text is measured: now, while the game's code
// compiles, rather than in the first frame.
{
  const ctx = document.createElement('canvas').getContext('2d');
  for (const weight of ['', 'bold ']) {
    ctx.font = `${weight}20px ${FONT_FAMILY}`;
    ctx.measureText('$0 Level 1');
  }
}
