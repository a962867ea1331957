// Replays the engine's draw list on a Canvas 2D context in one call per frame. The
// commands are read straight from the wasm heap (76 bytes each, see WebApp.cpp); colour
// strings, fonts, text measures and wrapped lines are cached; runs of opaque fills of one
// colour (rectangles, ellipses, polygons) become one path and one fill, and runs of opaque
// lines of one colour and width one path and one stroke. All filled outlines are added
// clockwise, so that overlapping ones in a path fill as their union.
//
// Only what changed is drawn again: the list is compared with the last frame's, command by
// command, and the replay is clipped to a few boxes around the old and new places of the
// commands that differ; commands wholly outside those boxes are skipped (an unchanged frame
// draws nothing at all). A different number of commands, a changed clip or a resized
// canvas redraws the whole frame.
//
// The list's first commands, once they have stayed the same for a while (the floors behind
// the chickens), are drawn once into a backdrop canvas of their own and copied from there,
// one drawImage per changed box, until one of them changes.
//
// A group (a picture the engine promises is the same for the same key, tint, scale and
// mirroring wherever its frame moves or turns: a chicken in one of its poses) is drawn once
// into a small canvas of its own, in the frame's pixels, and then copied turned and moved
// with one drawImage; the least recently used pictures go when they take too much memory.
// A copy turned freely costs a software canvas ten times a plain one (a late game's ~190
// chickens ~20 ms a frame), so a picture is shown turned to the nearest of TURNS steps,
// its origin on a whole pixel: the steps of a quarter turn are copies made once from the
// picture, and the other quarters copy those turned by whole quarters, pixels on pixels.
// The game is told which pictures are kept (those without text): it then sends such a
// group as its command alone, marked kept and with the box it covers, and none of the
// shapes it holds; a picture let go is told too, before the next frame is filled.

const STRIDE = 76; // bytes per command
const WORDS = STRIDE / 4;
const KIND_RECT = 0, KIND_ELLIPSE = 1, KIND_POLYGON = 2, KIND_POLYLINE = 3, KIND_TEXT = 4, KIND_PUSH = 5, KIND_POP = 6,
      KIND_GROUP = 7;
const ALIGN = ['left', 'center', 'right'];
const BASELINE = ['top', 'middle', 'bottom'];
export const FONT_FAMILY = '"DejaVu Sans", Roboto, "Helvetica Neue", Arial, sans-serif';
const LINE_HEIGHT = 1.17; // line spacing of the font, in font sizes
const TWO_PI = Math.PI * 2;
const KAPPA = 4 * (Math.SQRT2 - 1) / 3; // a quarter ellipse as a cubic curve: its handles, in half axes
const MAX_RECTS = 6;  // changed boxes kept apart in one frame
const MERGE_GAP = 16; // boxes closer than this, in canvas pixels, are one
// Frames the leading commands must stay the same before they become the backdrop: drawing
// it costs part of a frame, so a run that changes every few frames (a scrolling camera) is
// not worth one.
const BACKDROP_SETTLE_FRAMES = 30;
const BACKDROP_MIN_COMMANDS = 8;
const PICTURE_PIXELS = 4 << 20; // the kept group pictures, in pixels (16 MB)
const PICTURE_MAX_SIDE = 512;   // a larger group is drawn shape by shape
const PICTURE_PAD = 2;          // pixels around a picture's shapes, for their smoothed edges
// The engine rounds a group's scale to 1/1024, but one that lies near a rounding edge comes
// out on both sides from object to object: pictures whose scales' bits are this close (two
// parts in 10,000) are the same to the eye, and one is kept for both.
const SCALE_SLACK = 2048;
const TURNS = 64, TURNS_KEPT = 16; // steps of a turn (5.6 degrees), and those of a quarter
const QUARTERS = [[1, 0], [0, 1], [-1, 0], [0, -1]]; // cos and sin of whole quarter turns

// A canvas off the page (an OffscreenCanvas where there is one); `restored` is called when
// the browser gives back its content lost under memory pressure, blank.
function newCanvas(width, height, restored) {
  const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(width, height)
                                                       : Object.assign(document.createElement('canvas'), { width, height });
  canvas.addEventListener('contextrestored', restored);
  return canvas;
}

function channel(v) {
  return v <= 0 ? 0 : v >= 1 ? 255 : Math.round(v * 255);
}

export class Replayer {
  // `game`: the wasm module told of the pictures kept (see PagePictures.h), or null.
  constructor(canvas, game = null) {
    this.canvas = canvas;
    this.game = game;
    this.ctx = canvas.getContext('2d', { alpha: false });
    // A canvas whose content the browser dropped comes back blank: everything drawn again.
    this.restored = () => this.invalidate();
    canvas.addEventListener('contextrestored', this.restored);
    this.colours = new Map(); // packed RGBA -> CSS colour
    this.lastColour = new Float32Array([NaN, 0, 0, 0]); // the colour last asked for, and its style
    this.lastStyle = null;
    this.fonts = new Map();   // size * 2 + bold -> CSS font
    this.widths = new Map();  // font + text -> measured width
    this.lines = new Map();   // font + box + text -> wrapped lines
    this.lastWidth = new Map(); // text -> { font, w }: its last measure, found without a key
    this.lastLines = new Map(); // text -> { font, box, lines }: the same for its wrapping
    this.texts = new Map();   // hash of the bytes -> decoded text
    this.decoder = new TextDecoder();
    this.previous = null; // the last frame: { words, points, bytes, count }
    this.spare = null;    // the frame before, its buffers reused for the next copy
    this.box = new Float64Array(4);
    this.rects = [];      // the changed boxes of this frame
    this.rectCount = 0;
    this.redrawnArea = 0;
    this.run = 0;           // leading commands the same as in the last frame, outside clips
    this.backdrop = null;   // canvas holding the first backdropCount commands drawn
    this.backdropCount = 0;
    this.settledFrames = 0; // frames the leading run has lasted, at least settledRun long
    this.settledRun = 0;
    this.whole = false;     // draws every command itself (a check against the partial redraws)
    this.pictures = new Map(); // group key -> its kept pictures (see picture())
    this.picturePixels = 0;
    this.usePictures = true;
    this.drawing = null;    // the picture being drawn, if any
    this.frame = 0;
    this.keptDrawn = 0;     // groups of the last frame drawn that came kept
    this.views = null;      // this frame's command views while it is played (see makeRoom)
    this.wholeFrame = null; // for tests: a frame with every group's shapes (see takeWhole)
    this.base = null;       // the transform of what is drawn (null: the canvas's own pixels)
    this.resetState();
  }

  // Draws the last frame again, whole, from the copy kept for comparison: tests check that
  // the partial redraws (and, with `shapes`, the kept group pictures) left the same picture.
  // A group kept is drawn from its picture either way; with `shapes`, the frame drawn is
  // the one given to takeWhole(), which holds every group's shapes.
  replayLastWhole(shapes = false) {
    const fromWhole = shapes && this.wholeFrame !== null, last = this.previous;
    const prev = fromWhole ? this.wholeFrame : last;
    if (!prev) return;
    const words = new Uint8Array(prev.words.buffer), points = new Uint8Array(prev.points.buffer);
    const buffer = new ArrayBuffer(words.length + points.length + Math.ceil(prev.bytes.length / 4) * 4 + 4);
    const all = new Uint8Array(buffer);
    all.set(words, 0);
    all.set(points, words.length);
    all.set(prev.bytes, words.length + points.length);
    // The backdrop still holds this frame's first commands: kept, but not used for it.
    const { backdrop, backdropCount, settledFrames, settledRun } = this;
    this.previous = null;
    this.resetState();
    this.whole = true;
    this.usePictures = !shapes;
    this.play(buffer, 0, prev.count, words.length, words.length + points.length);
    this.whole = false;
    this.usePictures = true;
    Object.assign(this, { backdrop, backdropCount, settledFrames, settledRun });
    // The next frame is compared with the frame as it came, which shows the same.
    if (fromWhole) { this.spare = this.previous; this.previous = last; }
  }

  // The canvas was resized or its content lost: the next frame is drawn whole (and the
  // group pictures, whose pixels may have changed size, drawn again).
  invalidate() {
    this.previous = null;
    this.dropBackdrop();
    this.forgetPictures();
    this.resetState();
  }

  forgetPictures() {
    this.pictures.clear();
    this.picturePixels = 0;
    if (this.game) this.game._egg_pictures_forgotten();
  }

  // For tests: keeps a copy of a frame (as the wasm heap holds it) for replayLastWhole(true).
  takeWhole(buffer, commands, count, points, text) {
    this.wholeFrame = this.copyFrame(buffer, commands, count, points, text, null);
  }

  // Tells the game that the picture of entry `e` is kept (or is no more), by the words of
  // the group command that pick it and its box in the group's frame.
  tellPicture(e, kept) {
    if (!this.game || !e.told) return;
    if (!kept) e.told = false;
    this.game._egg_picture_kept(e.key, e.tint0, e.tint1, e.tint2, e.tint3, e.scale, e.mirror, kept ? 1 : 0,
                                e.x, e.y, e.x + e.pixelsWide, e.y + e.pixelsHigh);
  }

  // The kept picture entry of the group command at word `i`, or undefined. Scales a few
  // bits apart share one (see SCALE_SLACK).
  entryFor(u, i) {
    const kept = this.pictures.get(u[i + 17]);
    if (kept === undefined) return undefined;
    for (let k = 0; k < kept.length; k++) {
      const e = kept[k];
      if (e.tint0 === u[i + 1] && e.tint1 === u[i + 2] && e.tint2 === u[i + 3] && e.tint3 === u[i + 4] &&
          Math.abs(e.scale - u[i + 12]) <= SCALE_SLACK && e.mirror === u[i + 15]) return e;
    }
    return undefined;
  }

  dropBackdrop() {
    this.backdropCount = 0;
    this.settledFrames = 0;
  }

  // After the canvas was resized (which resets its context) or a clip was restored.
  resetState() {
    this.ctx.lineJoin = 'round';
    this.ctx.lineCap = 'round';
    // Pictures are copied pixels on pixels: the same, and a turned quarter far cheaper.
    this.ctx.imageSmoothingEnabled = false;
    this.fill = null; this.stroke = null; this.lineWidth = -1; this.font = null;
    this.align = null; this.baseline = null;
  }

  // The colour at word `i` of the float view, as a cached CSS string; null when transparent.
  colour(f, i) {
    const last = this.lastColour; // runs of one colour (eggs, grass) are common
    if (f[i] === last[0] && f[i + 1] === last[1] && f[i + 2] === last[2] && f[i + 3] === last[3]) return this.lastStyle;
    const style = this.colourStyle(f, i);
    last[0] = f[i]; last[1] = f[i + 1]; last[2] = f[i + 2]; last[3] = f[i + 3];
    this.lastStyle = style;
    return style;
  }

  colourStyle(f, i) {
    const a = channel(f[i + 3]);
    if (a === 0) return null;
    const key = ((channel(f[i]) << 24) | (channel(f[i + 1]) << 16) | (channel(f[i + 2]) << 8) | a) >>> 0;
    let s = this.colours.get(key);
    if (s === undefined) {
      s = a === 255 ? `rgb(${key >>> 24},${(key >>> 16) & 255},${(key >>> 8) & 255})`
                    : `rgba(${key >>> 24},${(key >>> 16) & 255},${(key >>> 8) & 255},${(a / 255).toFixed(3)})`;
      this.colours.set(key, s);
    }
    return s;
  }

  setFill(s) { if (this.fill !== s) { this.ctx.fillStyle = s; this.fill = s; } }
  setStroke(s, width) {
    if (this.stroke !== s) { this.ctx.strokeStyle = s; this.stroke = s; }
    if (this.lineWidth !== width) { this.ctx.lineWidth = width; this.lineWidth = width; }
  }

  text(bytes, first, count) {
    let h = 0x811c9dc5, ascii = true;
    for (let i = first, end = first + count; i < end; i++) {
      const b = bytes[i];
      if (b > 127) ascii = false;
      h = Math.imul(h ^ b, 16777619);
    }
    if (!ascii) return this.decoder.decode(bytes.subarray(first, first + count));
    const key = (h >>> 0) + count * 4294967296;
    const known = this.texts.get(key);
    if (known !== undefined) {
      let same = true;
      for (let i = 0; i < count && same; i++) same = known.charCodeAt(i) === bytes[first + i];
      if (same) return known;
    }
    let s = '';
    for (let i = 0; i < count; i++) s += String.fromCharCode(bytes[first + i]);
    if (this.texts.size > 4096) this.texts.clear();
    this.texts.set(key, s);
    return s;
  }

  fontFor(size, bold) {
    const px = Math.round(size * 2) / 2;
    const key = px * 2 + (bold ? 1 : 0);
    let font = this.fonts.get(key);
    if (font === undefined) {
      font = `${bold ? 'bold ' : ''}${px}px ${FONT_FAMILY}`;
      this.fonts.set(key, font);
    }
    if (this.font !== font) { this.ctx.font = font; this.font = font; }
    return font;
  }

  measure(font, s) {
    const last = this.lastWidth.get(s); // most texts keep their font: no key built
    if (last !== undefined && last.font === font) return last.w;
    const w = this.measureKeyed(font, s);
    if (this.lastWidth.size > 4096) this.lastWidth.clear();
    this.lastWidth.set(s, { font, w });
    return w;
  }

  measureKeyed(font, s) {
    const key = font + '\u0000' + s;
    let w = this.widths.get(key);
    if (w === undefined) {
      w = this.ctx.measureText(s).width;
      if (this.widths.size > 8192) this.widths.clear();
      this.widths.set(key, w);
    }
    return w;
  }

  // The text broken into lines no wider than `box` (at spaces), and at its newlines.
  wrap(font, s, box) {
    const last = this.lastLines.get(s);
    if (last !== undefined && last.font === font && last.box === box) return last.lines;
    const lines = this.wrapKeyed(font, s, box);
    if (this.lastLines.size > 4096) this.lastLines.clear();
    this.lastLines.set(s, { font, box, lines });
    return lines;
  }

  wrapKeyed(font, s, box) {
    const key = font + '\u0000' + box + '\u0000' + s;
    let lines = this.lines.get(key);
    if (lines !== undefined) return lines;
    lines = [];
    for (const paragraph of s.split('\n')) {
      if (box <= 0 || this.measure(font, paragraph) <= box + 1) { lines.push(paragraph); continue; }
      let line = '';
      for (const word of paragraph.split(' ')) {
        const next = line ? line + ' ' + word : word;
        if (line && this.measure(font, next) > box + 1) { lines.push(line); line = word; } else line = next;
      }
      lines.push(line);
    }
    if (this.lines.size > 2048) this.lines.clear();
    this.lines.set(key, lines);
    return lines;
  }

  drawText(f, u, b, i, o, bytes) {
    const style = this.colour(f, i + 1);
    // An outline: four copies in its colour, strokeWidth pixels along the text's own axes.
    const ring = f[i + 9] > 0 ? this.colour(f, i + 5) : null;
    if (style === null && ring === null) return;
    const s = this.text(bytes, u[i + 17], u[i + 18]);
    if (s.length === 0) return;
    const ctx = this.ctx;
    const size = f[i + 16];
    const font = this.fontFor(size, b[o + 3] !== 0);
    const align = ALIGN[b[o + 1]], baseline = BASELINE[b[o + 2]];
    if (this.align !== align) { ctx.textAlign = align; this.align = align; }
    if (this.baseline !== baseline) { ctx.textBaseline = baseline; this.baseline = baseline; }
    const x = f[i + 10], y = f[i + 11], box = f[i + 12], rotation = f[i + 14];
    if (this.record) this.recordText(f, u, i, bytes);
    const lines = s.indexOf('\n') < 0 && (box <= 0 || s.indexOf(' ') < 0) ? null : this.wrap(font, s, box);
    if (rotation !== 0) this.turn(rotation, x, y);
    const ox = rotation !== 0 ? 0 : x, oy = rotation !== 0 ? 0 : y;
    if (ring !== null) {
      const d = f[i + 9];
      this.setFill(ring);
      this.textLines(s, lines, ox + d, oy, size, b[o + 2]);
      this.textLines(s, lines, ox - d, oy, size, b[o + 2]);
      this.textLines(s, lines, ox, oy + d, size, b[o + 2]);
      this.textLines(s, lines, ox, oy - d, size, b[o + 2]);
    }
    if (style !== null) {
      this.setFill(style);
      this.textLines(s, lines, ox, oy, size, b[o + 2]);
    }
    if (rotation !== 0) this.unturn();
  }

  // Fills the text at (x, y), or its wrapped `lines` as a block anchored there.
  textLines(s, lines, x, y, size, baseline) {
    const ctx = this.ctx;
    if (lines === null || lines.length === 1) {
      ctx.fillText(lines === null ? s : lines[0], x, y);
      return;
    }
    const step = size * LINE_HEIGHT, n = lines.length;
    // The block keeps the anchor: its top, middle or bottom line sits where one line would.
    const start = baseline === 0 ? 0 : baseline === 1 ? -(n - 1) * step / 2 : -(n - 1) * step;
    for (let k = 0; k < n; k++) ctx.fillText(lines[k], x, y + start + k * step);
  }

  // For tests: the text command at word `i` is on screen this frame.
  recordText(f, u, i, bytes) {
    const s = this.text(bytes, u[i + 17], u[i + 18]);
    if (s.length > 0 && this.colour(f, i + 1) !== null) this.record.push({ text: s, x: f[i + 10], y: f[i + 11], size: f[i + 16] });
  }

  // Draws in a frame turned by `rotation` about (x, y) until unturn().
  turn(rotation, x, y) {
    const c = Math.cos(rotation), s = Math.sin(rotation);
    this.unturn();
    this.ctx.transform(c, s, -s, c, x, y);
  }

  unturn() {
    const m = this.base;
    if (m === null) this.ctx.setTransform(1, 0, 0, 1, 0, 0);
    else this.ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
  }

  // Adds the rectangle at command word `i` to the current path.
  rectPath(f, i) {
    const ctx = this.ctx;
    const x = f[i + 10], y = f[i + 11], w = f[i + 12], h = f[i + 13], rotation = f[i + 14];
    const radius = Math.min(f[i + 15], w / 2, h / 2);
    if (rotation === 0) {
      if (radius > 0) ctx.roundRect(x - w / 2, y - h / 2, w, h, radius);
      else ctx.rect(x - w / 2, y - h / 2, w, h);
      return;
    }
    const c = Math.cos(rotation), s = Math.sin(rotation);
    if (radius > 0) { // rare: rounded and turned, drawn in its own frame
      this.turn(rotation, x, y);
      ctx.roundRect(-w / 2, -h / 2, w, h, radius);
      this.unturn();
      return;
    }
    const ax = c * w / 2, ay = s * w / 2, bx = -s * h / 2, by = c * h / 2;
    ctx.moveTo(x - ax - bx, y - ay - by);
    ctx.lineTo(x + ax - bx, y + ay - by);
    ctx.lineTo(x + ax + bx, y + ay + by);
    ctx.lineTo(x - ax + bx, y - ay + by);
    ctx.closePath();
  }

  // Adds the ellipse at command word `i` to the current path. Turned, it is four cubic
  // curves (off by under 0.03 % of its radius): Chromium's turned ellipse() costs ten
  // times as much, and the eggs lying on the floors are hundreds of them.
  ellipsePath(f, i) {
    const ctx = this.ctx, x = f[i + 10], y = f[i + 11], rx = Math.abs(f[i + 12] / 2), ry = Math.abs(f[i + 13] / 2);
    const rotation = f[i + 14];
    if (rotation === 0 || rx === ry) {
      ctx.moveTo(x + rx, y); // no line from the last shape
      ctx.ellipse(x, y, rx, ry, 0, 0, TWO_PI);
      return;
    }
    const c = Math.cos(rotation), s = Math.sin(rotation);
    const ax = c * rx, ay = s * rx, bx = -s * ry, by = c * ry; // the half axes
    const kax = KAPPA * ax, kay = KAPPA * ay, kbx = KAPPA * bx, kby = KAPPA * by;
    ctx.moveTo(x + ax, y + ay);
    ctx.bezierCurveTo(x + ax + kbx, y + ay + kby, x + kax + bx, y + kay + by, x + bx, y + by);
    ctx.bezierCurveTo(x - kax + bx, y - kay + by, x - ax + kbx, y - ay + kby, x - ax, y - ay);
    ctx.bezierCurveTo(x - ax - kbx, y - ay - kby, x - kax - bx, y - kay - by, x - bx, y - by);
    ctx.bezierCurveTo(x + kax - bx, y + kay - by, x + ax - kbx, y + ay - kby, x + ax, y + ay);
  }

  // Puts the box that the command at word `i` may touch, with a margin for anti-aliasing,
  // into this.box ([x0, y0, x1, y1]); false when it draws nothing by itself.
  bounds(f, u, b, i, o, p, bytes) {
    const kind = b[o], pad = 3 + Math.max(0, f[i + 9]), box = this.box;
    if (kind === KIND_RECT || kind === KIND_ELLIPSE) {
      let hw = Math.abs(f[i + 12]) / 2, hh = Math.abs(f[i + 13]) / 2;
      if (f[i + 14] !== 0) hw = hh = Math.hypot(hw, hh);
      box[0] = f[i + 10] - hw - pad; box[1] = f[i + 11] - hh - pad;
      box[2] = f[i + 10] + hw + pad; box[3] = f[i + 11] + hh + pad;
      return true;
    }
    if (kind === KIND_POLYGON || kind === KIND_POLYLINE) {
      const first = u[i + 17], n = u[i + 18];
      if (n === 0) return false;
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (let k = first; k < first + n; k++) {
        const x = p[k * 2], y = p[k * 2 + 1];
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
      }
      box[0] = x0 - pad; box[1] = y0 - pad; box[2] = x1 + pad; box[3] = y1 + pad;
      return true;
    }
    if (kind === KIND_TEXT) {
      const s = this.text(bytes, u[i + 17], u[i + 18]);
      if (s.length === 0) return false;
      const size = f[i + 16], box2 = f[i + 12], font = this.fontFor(size, b[o + 3] !== 0);
      const lines = this.wrap(font, s, box2).length;
      const w = Math.max(this.measure(font, s), box2) + 2 * size, h = (lines * LINE_HEIGHT + 1) * size;
      const x = f[i + 10], y = f[i + 11];
      if (f[i + 14] !== 0) {
        const r = Math.hypot(w, h);
        box[0] = x - r; box[1] = y - r; box[2] = x + r; box[3] = y + r;
        return true;
      }
      const left = b[o + 1] === 0 ? x - size : b[o + 1] === 1 ? x - w / 2 : x - w;
      const top = b[o + 2] === 0 ? y - size : b[o + 2] === 1 ? y - h / 2 : y - h;
      box[0] = left; box[1] = top; box[2] = left + w; box[3] = top + h;
      return true;
    }
    if (kind === KIND_GROUP && b[o + 3] !== 0) { // kept: the box its picture covers
      box[0] = f[i + 5] - pad; box[1] = f[i + 6] - pad; box[2] = f[i + 7] + pad; box[3] = f[i + 8] + pad;
      return true;
    }
    // A group's picture, turned by a step, may reach a little past its shapes.
    const e = kind === KIND_GROUP && this.entryFor(u, i);
    if (e && e.canvas !== null) this.pictureBounds(e, f, i);
    return !!e && e.canvas !== null;
  }

  // Adds this.box to the changed rectangles (this.rects, this.rectCount), merging it with
  // one it overlaps or nearly touches; past MAX_RECTS the two whose union wastes least
  // become one. A few separate boxes redraw far less than the box around them all when
  // things move in different parts of the screen.
  addDamage() {
    const box = this.box, rects = this.rects;
    for (let k = 0; k < this.rectCount; k++) {
      const r = rects[k];
      if (box[0] <= r[2] + MERGE_GAP && box[2] >= r[0] - MERGE_GAP && box[1] <= r[3] + MERGE_GAP && box[3] >= r[1] - MERGE_GAP) {
        if (box[0] < r[0]) r[0] = box[0]; if (box[1] < r[1]) r[1] = box[1];
        if (box[2] > r[2]) r[2] = box[2]; if (box[3] > r[3]) r[3] = box[3];
        return;
      }
    }
    if (this.rectCount === rects.length) rects.push([0, 0, 0, 0]);
    rects[this.rectCount++].splice(0, 4, box[0], box[1], box[2], box[3]);
    if (this.rectCount <= MAX_RECTS) return;
    let best = Infinity, bi = 0, bj = 1;
    const area = (r) => (r[2] - r[0]) * (r[3] - r[1]);
    for (let a = 0; a < this.rectCount; a++) {
      for (let c = a + 1; c < this.rectCount; c++) {
        const ra = rects[a], rc = rects[c];
        const waste = (Math.max(ra[2], rc[2]) - Math.min(ra[0], rc[0])) * (Math.max(ra[3], rc[3]) - Math.min(ra[1], rc[1]))
          - area(ra) - area(rc);
        if (waste < best) { best = waste; bi = a; bj = c; }
      }
    }
    const ra = rects[bi], rc = rects[bj];
    ra[0] = Math.min(ra[0], rc[0]); ra[1] = Math.min(ra[1], rc[1]);
    ra[2] = Math.max(ra[2], rc[2]); ra[3] = Math.max(ra[3], rc[3]);
    rects[bj] = rects[--this.rectCount];
    rects[this.rectCount] = rc;
  }

  // Keeps a copy of the frame for the next comparison, in buffers reused from frame to frame.
  keep(buffer, commands, count, points, text) {
    const spare = this.copyFrame(buffer, commands, count, points, text, this.spare);
    this.spare = this.previous;
    this.previous = spare;
  }

  // A copy of a frame: { words, points, bytes, count }, in the buffers of `spare` if they are large enough.
  copyFrame(buffer, commands, count, points, text, spare) {
    const u = new Uint32Array(buffer, commands, count * WORDS), b = new Uint8Array(buffer, commands, count * STRIDE);
    let pointsUsed = 0, bytesUsed = 0;
    for (let n = 0; n < count; n++) {
      const i = n * WORDS, kind = b[n * STRIDE];
      if (kind === KIND_POLYGON || kind === KIND_POLYLINE) pointsUsed = Math.max(pointsUsed, u[i + 17] + u[i + 18]);
      else if (kind === KIND_TEXT) bytesUsed = Math.max(bytesUsed, u[i + 17] + u[i + 18]);
    }
    const grow = (old, Type, n) => (old !== null && old.length >= n ? old : new Type(Math.max(n, old ? old.length * 2 : 0)));
    if (spare === null) spare = { words: null, points: null, bytes: null, count: 0 };
    spare.words = grow(spare.words, Uint32Array, count * WORDS);
    spare.points = grow(spare.points, Float32Array, pointsUsed * 2);
    spare.bytes = grow(spare.bytes, Uint8Array, bytesUsed);
    spare.words.set(new Uint32Array(buffer, commands, count * WORDS));
    spare.points.set(new Float32Array(buffer, points, pointsUsed * 2));
    spare.bytes.set(new Uint8Array(buffer, text, bytesUsed));
    spare.count = count;
    return spare;
  }

  // What to draw of this frame: 'all', 'none', or 'some' (then this.rects[0 .. rectCount)
  // hold the boxes that changed, in whole pixels). Keeps a copy of the frame for the next
  // comparison.
  damage(buffer, commands, count, points, text, f, u, b, p, bytes) {
    const prev = this.previous;
    this.keep(buffer, commands, count, points, text);
    this.run = prev === null ? 0 : this.leadingRun(prev, count, u, b, p, bytes);
    if (prev === null || prev.count !== count) return 'all';
    const pw = prev.words, pf = new Float32Array(pw.buffer), pb = new Uint8Array(pw.buffer);
    this.rectCount = 0;
    for (let n = this.run; n < count; n++) {
      const i = n * WORDS, o = n * STRIDE, kind = b[o];
      if (this.same(prev, n, u, b, p, bytes)) continue;
      if (kind === KIND_PUSH || kind === KIND_POP || pb[o] !== kind) return 'all';
      if (this.bounds(pf, pw, pb, i, o, prev.points, prev.bytes)) this.addDamage();
      if (this.bounds(f, u, b, i, o, p, bytes)) this.addDamage();
    }
    const w = this.canvas.width, h = this.canvas.height;
    let area = 0, kept = 0;
    for (let k = 0; k < this.rectCount; k++) {
      const r = this.rects[k];
      r[0] = Math.max(0, Math.floor(r[0])); r[1] = Math.max(0, Math.floor(r[1]));
      r[2] = Math.min(w, Math.ceil(r[2])); r[3] = Math.min(h, Math.ceil(r[3]));
      if (r[2] <= r[0] || r[3] <= r[1]) continue;
      area += (r[2] - r[0]) * (r[3] - r[1]);
      this.rects[k] = this.rects[kept];
      this.rects[kept++] = r;
    }
    this.rectCount = kept;
    if (kept === 0) return 'none';
    if (area > 0.6 * w * h) return 'all';
    this.redrawnArea = area;
    return 'some';
  }

  // Whether command `n` is the same as in the last frame `prev`.
  same(prev, n, u, b, p, bytes) {
    const i = n * WORDS, kind = b[n * STRIDE], pw = prev.words;
    if (n >= prev.count) return false;
    for (let k = i; k < i + WORDS; k++) if (u[k] !== pw[k]) return false;
    if (kind === KIND_POLYGON || kind === KIND_POLYLINE) {
      for (let k = u[i + 17] * 2, end = (u[i + 17] + u[i + 18]) * 2; k < end; k++) if (p[k] !== prev.points[k]) return false;
    } else if (kind === KIND_TEXT) {
      for (let k = u[i + 17], end = u[i + 17] + u[i + 18]; k < end; k++) if (bytes[k] !== prev.bytes[k]) return false;
    }
    return true;
  }

  // How many of the first commands are the same as in the last frame, up to the last one
  // that ends outside every clip.
  leadingRun(prev, count, u, b, p, bytes) {
    let run = 0, depth = 0;
    for (let n = 0; n < count && this.same(prev, n, u, b, p, bytes); n++) {
      const kind = b[n * STRIDE];
      if (kind === KIND_PUSH) depth++;
      else if (kind === KIND_POP && depth > 0) depth--;
      if (depth === 0) run = n + 1;
    }
    return run;
  }

  // Keeps, builds or drops the backdrop for this frame (after damage(), which set this.run).
  updateBackdrop(f, u, b, p, bytes, count) {
    const canvas = this.canvas;
    if (this.backdropCount > 0 && (this.run < this.backdropCount || this.backdrop.width !== canvas.width ||
                                   this.backdrop.height !== canvas.height)) this.dropBackdrop();
    if (this.run < BACKDROP_MIN_COMMANDS) {
      this.settledFrames = 0;
    } else {
      this.settledRun = this.settledFrames === 0 ? this.run : Math.min(this.settledRun, this.run);
      this.settledFrames++;
    }
    if (this.backdropCount > 0 || this.settledFrames < BACKDROP_SETTLE_FRAMES) return;
    if (this.backdrop === null || this.backdrop.width !== canvas.width || this.backdrop.height !== canvas.height) {
      this.backdrop = newCanvas(canvas.width, canvas.height, this.restored);
      this.backdropCtx = this.backdrop.getContext('2d', { alpha: false });
    }
    // Drawn as the frame would be drawn, with the context's cached state swapped in.
    const ctx = this.ctx, record = this.record;
    this.ctx = this.backdropCtx;
    this.record = null;
    this.resetState();
    this.ctx.setTransform(1, 0, 0, 1, 0, 0);
    this.playRange(f, u, b, p, bytes, 0, this.settledRun, false);
    this.ctx = ctx;
    this.record = record;
    this.resetState();
    this.backdropCount = this.settledRun;
    this.settledFrames = 0;
  }

  // The kept picture of the group at command `n` (drawn now if it is new), or null when it
  // is drawn shape by shape. A picture: { canvas, x, y } its canvas and where its top left
  // lies in the group's frame (origin at the group's, not turned), and `steps` its copies
  // turned by steps (see stepCopy), the picture itself the first.
  picture(f, u, b, p, bytes, n, end) {
    const i = n * WORDS, key = u[i + 17];
    const found = this.entryFor(u, i);
    if (found !== undefined) {
      found.used = this.frame;
      return found.canvas === null ? null : found;
    }
    let kept = this.pictures.get(key);
    if (kept === undefined) {
      kept = [];
      this.pictures.set(key, kept);
    }
    const e = { key, tint0: u[i + 1], tint1: u[i + 2], tint2: u[i + 3], tint3: u[i + 4], scale: u[i + 12], mirror: u[i + 15],
                canvas: null, x: 0, y: 0, pixelsWide: 0, pixelsHigh: 0, used: this.frame, pixels: 0, told: false };
    e.steps = [e];
    kept.push(e);
    // The box of its shapes in the frame: (screen - origin) turned back.
    const ox = f[i + 10], oy = f[i + 11], c = Math.cos(f[i + 14]), s = Math.sin(f[i + 14]);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const box = this.box;
    let texts = false;
    for (let m = n + 1; m < end; m++) {
      const kind = b[m * STRIDE];
      if (kind > KIND_TEXT) return null; // clips and groups inside: shape by shape
      if (kind === KIND_TEXT) texts = true;
      if (!this.bounds(f, u, b, m * WORDS, m * STRIDE, p, bytes)) continue;
      for (let corner = 0; corner < 4; corner++) {
        const dx = box[corner & 1 ? 2 : 0] - ox, dy = box[corner & 2 ? 3 : 1] - oy;
        const lx = c * dx + s * dy, ly = -s * dx + c * dy;
        if (lx < x0) x0 = lx; if (lx > x1) x1 = lx; if (ly < y0) y0 = ly; if (ly > y1) y1 = ly;
      }
    }
    if (!(x1 > x0 && y1 > y0)) return null;
    x0 = Math.floor(x0) - PICTURE_PAD; y0 = Math.floor(y0) - PICTURE_PAD;
    const w = Math.ceil(x1) + PICTURE_PAD - x0, h = Math.ceil(y1) + PICTURE_PAD - y0;
    if (w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE) return null;
    if (!this.makeRoom(w * h)) { kept.pop(); return null; } // tried again when there is room
    // Its shapes drawn under the inverse of the frame, with the context's cached state swapped in.
    const ctx = this.ctx, record = this.record, base = this.base, scratch = newCanvas(w, h);
    this.ctx = scratch.getContext('2d', { willReadFrequently: true });
    this.record = null;
    this.base = [c, -s, s, c, -c * ox - s * oy - x0, s * ox - c * oy - y0];
    this.drawing = e;
    this.resetState();
    this.unturn();
    this.playRange(f, u, b, p, bytes, n + 1, end, false);
    this.ctx = ctx;
    this.record = record;
    this.base = base;
    this.drawing = null;
    this.resetState();
    Object.assign(e, this.trim(scratch, x0, y0));
    // How far from the origin a copy reaches, turned any way: a corner, and its smoothing.
    const { x, y, pixelsWide, pixelsHigh } = e;
    e.reach = Math.sqrt(Math.max(x * x, (x + pixelsWide) ** 2) + Math.max(y * y, (y + pixelsHigh) ** 2)) + 2;
    // Texts stay in the list, where tests and the screen reader's checks find them.
    e.told = !texts;
    this.tellPicture(e, true);
    return e;
  }

  // A group came kept whose picture is gone (which dropping only pictures unused in the
  // frame should rule out): the game is told to send every group again, and the next
  // frame is drawn whole.
  lostKept() {
    this.forgetPictures();
    this.previous = null;
  }

  pictureCount() {
    let n = 0;
    for (const kept of this.pictures.values()) for (const e of kept) if (e.canvas !== null) n++;
    return n;
  }

  // Frees kept pictures, least recently used first, until `pixels` more fit; false when
  // the pictures of this frame alone would not leave room.
  makeRoom(pixels) {
    if (this.picturePixels + pixels <= PICTURE_PIXELS) return true;
    // The groups this frame sends kept must find their pictures, wherever they come in it.
    const views = this.views;
    for (let n = 0; views !== null && n < views.count; n++) {
      if (views.b[n * STRIDE] !== KIND_GROUP || views.b[n * STRIDE + 3] === 0) continue;
      const e = this.entryFor(views.u, n * WORDS);
      if (e !== undefined) e.used = this.frame;
    }
    // Turned copies go on their own; a picture takes its copies with it.
    const all = [];
    for (const kept of this.pictures.values()) {
      for (const e of kept) for (const c of e.steps) if (c && c.canvas !== null && c.used < this.frame) all.push(c);
    }
    all.sort((a, z) => a.used - z.used);
    const goal = PICTURE_PIXELS * 3 / 4 - pixels;
    for (let k = 0; k < all.length && this.picturePixels > goal; k++) {
      const c = all[k];
      for (const s of c.steps || [c]) {
        if (s && s.canvas !== null) { s.canvas = null; this.picturePixels -= s.pixels; } // made again when next seen
      }
      if (c.steps) this.tellPicture(c, false);
    }
    for (const [key, kept] of this.pictures) {
      const live = kept.filter((e) => e.canvas !== null || e.pixels === 0); // or known to be drawn shape by shape
      if (live.length === 0) this.pictures.delete(key); else this.pictures.set(key, live);
    }
    return this.picturePixels + pixels <= PICTURE_PIXELS;
  }

  // The part of `scratch` that shows (a clear pixel if none) in a canvas of its own, its
  // pixels counted with the pictures': { canvas, x, y, pixelsWide, pixelsHigh, pixels },
  // x and y where its top left lies, given those of the scratch's.
  trim(scratch, x, y) {
    const w = scratch.width, h = scratch.height, alpha = scratch.getContext('2d').getImageData(0, 0, w, h).data;
    let x0 = w, y0 = h, x1 = 1, y1 = 1;
    for (let k = 3; k < alpha.length; k += 4) {
      if (alpha[k] === 0) continue;
      const px = (k >> 2) % w, py = (k >> 2) / w | 0;
      if (px < x0) x0 = px; if (px >= x1) x1 = px + 1; if (py < y0) y0 = py; if (py >= y1) y1 = py + 1;
    }
    x0 = Math.min(x0, x1 - 1); y0 = Math.min(y0, y1 - 1);
    const pixelsWide = x1 - x0, pixelsHigh = y1 - y0, canvas = newCanvas(pixelsWide, pixelsHigh, this.restored);
    canvas.getContext('2d').drawImage(scratch, -x0, -y0);
    this.picturePixels += pixelsWide * pixelsHigh;
    return { canvas, x: x + x0, y: y + y0, pixelsWide, pixelsHigh, pixels: pixelsWide * pixelsHigh, used: this.frame };
  }

  // The step of a turn nearest to `rotation` (0 to TURNS - 1; NaN when it is not finite).
  stepOf(rotation) {
    const step = Math.round(rotation * TURNS / TWO_PI) % TURNS;
    return step < 0 ? step + TURNS : step;
  }

  // Puts into this.box the screen box a group's picture covers, turned by any step.
  pictureBounds(pic, f, i) {
    const r = pic.reach, box = this.box;
    box[0] = f[i + 10] - r; box[1] = f[i + 11] - r; box[2] = f[i + 10] + r; box[3] = f[i + 11] + r;
  }

  // The copy of picture `pic` turned by `k` steps (k < TURNS_KEPT), made now from the
  // picture if it is new (the pictures not in this frame make room for it, as far as they
  // can). Its x, y: where its top left lies in the group's frame turned by the steps.
  stepCopy(pic, k) {
    let copy = pic.steps[k];
    if (!copy || copy.canvas === null) {
      const a = k * TWO_PI / TURNS, r = Math.ceil(pic.reach), scratch = newCanvas(2 * r, 2 * r);
      this.makeRoom(4 * r * r);
      const ctx = scratch.getContext('2d', { willReadFrequently: true });
      ctx.setTransform(Math.cos(a), Math.sin(a), -Math.sin(a), Math.cos(a), r, r);
      ctx.drawImage(pic.canvas, pic.x, pic.y);
      copy = pic.steps[k] = this.trim(scratch, -r, -r);
    }
    copy.used = this.frame;
    return copy;
  }

  // Whether this.box meets one of the changed rectangles.
  boxTouchesDamage() {
    const box = this.box;
    for (let k = 0; k < this.rectCount; k++) {
      const r = this.rects[k];
      if (box[0] < r[2] && box[2] > r[0] && box[1] < r[3] && box[3] > r[1]) return true;
    }
    return false;
  }

  // Whether the command at word `i` may draw inside one of the changed rectangles.
  touchesDamage(f, u, b, i, o, p, bytes) {
    return this.bounds(f, u, b, i, o, p, bytes) && this.boxTouchesDamage();
  }

  // Adds the polygon's outline to the path, clockwise on screen whichever way it was given.
  polygonPath(p, first, count) {
    const ctx = this.ctx;
    let area = 0;
    for (let k = 0, j = count - 1; k < count; j = k++) {
      const a = (first + j) * 2, b = (first + k) * 2;
      area += p[a] * p[b + 1] - p[b] * p[a + 1];
    }
    if (area >= 0) {
      ctx.moveTo(p[first * 2], p[first * 2 + 1]);
      for (let k = 1; k < count; k++) ctx.lineTo(p[(first + k) * 2], p[(first + k) * 2 + 1]);
    } else {
      const last = first + count - 1;
      ctx.moveTo(p[last * 2], p[last * 2 + 1]);
      for (let k = last - 1; k >= first; k--) ctx.lineTo(p[k * 2], p[k * 2 + 1]);
    }
    ctx.closePath();
  }

  linePath(p, first, count, closed) {
    const ctx = this.ctx;
    ctx.moveTo(p[first * 2], p[first * 2 + 1]);
    for (let k = 1; k < count; k++) ctx.lineTo(p[(first + k) * 2], p[(first + k) * 2 + 1]);
    if (closed) ctx.closePath();
  }

  // Returns the time it took, in ms.
  play(buffer, commands, count, points, text) {
    const start = performance.now();
    const ctx = this.ctx;
    this.frame++;
    const f = new Float32Array(buffer, commands, count * WORDS);
    const u = new Uint32Array(buffer, commands, count * WORDS);
    const b = new Uint8Array(buffer, commands, count * STRIDE);
    const p = new Float32Array(buffer, points);
    const bytes = new Uint8Array(buffer, text);
    this.views = { u, b, count };
    const changed = this.damage(buffer, commands, count, points, text, f, u, b, p, bytes);
    if (!this.whole) this.updateBackdrop(f, u, b, p, bytes, count);
    const some = changed === 'some';
    this.redrawn = changed === 'none' ? 0 : some ? this.redrawnArea / (this.canvas.width * this.canvas.height) : 1;
    if (changed === 'none') { this.views = null; return performance.now() - start; } // the canvas already shows it
    if (this.record) this.record = [];
    this.keptDrawn = 0;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (some) {
      ctx.save();
      ctx.beginPath();
      for (let k = 0; k < this.rectCount; k++) {
        const r = this.rects[k];
        ctx.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
      }
      ctx.clip();
    }
    const first = this.whole ? 0 : this.backdropCount;
    if (first > 0) {
      if (!some) ctx.drawImage(this.backdrop, 0, 0);
      for (let k = 0; some && k < this.rectCount; k++) {
        const r = this.rects[k];
        ctx.drawImage(this.backdrop, r[0], r[1], r[2] - r[0], r[3] - r[1], r[0], r[1], r[2] - r[0], r[3] - r[1]);
      }
      if (this.record) {
        for (let n = 0; n < first; n++) if (b[n * STRIDE] === KIND_TEXT) this.recordText(f, u, n * WORDS, bytes);
      }
    }
    this.playRange(f, u, b, p, bytes, first, count, some);
    if (some) {
      ctx.restore();
      this.resetState();
    }
    this.views = null;
    return performance.now() - start;
  }

  // Draws commands [first, end) on this.ctx; with `cull`, only those that touch the changed
  // boxes. Starting at the first command, it paints the screen black unless the list opens
  // with its full-screen background.
  playRange(f, u, b, p, bytes, first, end, cull) {
    const ctx = this.ctx;
    if (first === 0 && (end === 0 || b[0] !== KIND_RECT)) {
      this.setFill('#000');
      ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    }
    // The path being gathered: a fill of one colour, or a stroke of one colour and width.
    let pendingFill = null, pendingStroke = null, pendingWidth = 0;
    let clips = 0;
    const flush = () => {
      if (pendingFill !== null) { this.setFill(pendingFill); ctx.fill(); pendingFill = null; }
      else if (pendingStroke !== null) { this.setStroke(pendingStroke, pendingWidth); ctx.stroke(); pendingStroke = null; }
    };
    const gatherFill = (colour) => {
      if (pendingFill !== colour) { flush(); ctx.beginPath(); pendingFill = colour; }
    };
    let turned = false, snapEnd = -1;
    for (let n = first; n < end; n++) {
      const i = n * WORDS, o = n * STRIDE, kind = b[o];
      if (turned && kind !== KIND_GROUP) { ctx.setTransform(1, 0, 0, 1, 0, 0); turned = false; }
      if (n === snapEnd) { flush(); this.base = null; this.unturn(); }
      // What lies wholly outside the changed boxes would be clipped away: not even sent.
      if (cull && kind <= KIND_TEXT && !this.touchesDamage(f, u, b, i, o, p, bytes)) {
        if (kind === KIND_TEXT && this.record) this.recordText(f, u, i, bytes); // still on screen
        continue;
      }
      if (kind === KIND_RECT || kind === KIND_ELLIPSE) {
        const fill = this.colour(f, i + 1);
        const stroke = f[i + 9] > 0 ? this.colour(f, i + 5) : null;
        if (fill === null && stroke === null) continue;
        const batchable = stroke === null && f[i + 4] >= 1 && !(kind === KIND_RECT && f[i + 14] !== 0 && f[i + 15] > 0);
        if (batchable) {
          gatherFill(fill);
          if (kind === KIND_RECT) this.rectPath(f, i); else this.ellipsePath(f, i);
          continue;
        }
        flush();
        ctx.beginPath();
        if (kind === KIND_RECT) this.rectPath(f, i); else this.ellipsePath(f, i);
        if (fill !== null) { this.setFill(fill); ctx.fill(); }
        if (stroke !== null) { this.setStroke(stroke, f[i + 9]); ctx.stroke(); }
      } else if (kind === KIND_POLYGON) {
        const first = u[i + 17], pointCount = u[i + 18];
        if (pointCount < 3) continue;
        const fill = this.colour(f, i + 1);
        const stroke = f[i + 9] > 0 ? this.colour(f, i + 5) : null;
        if (fill === null && stroke === null) continue;
        if (stroke === null && f[i + 4] >= 1) {
          gatherFill(fill);
          this.polygonPath(p, first, pointCount);
          continue;
        }
        flush();
        ctx.beginPath();
        this.polygonPath(p, first, pointCount);
        if (fill !== null) { this.setFill(fill); ctx.fill(); }
        if (stroke !== null) { this.setStroke(stroke, f[i + 9]); ctx.stroke(); }
      } else if (kind === KIND_POLYLINE) {
        const first = u[i + 17], pointCount = u[i + 18], width = f[i + 9];
        const colour = this.colour(f, i + 1);
        if (pointCount < 2 || colour === null || !(width > 0)) continue;
        const closed = f[i + 15] !== 0;
        if (f[i + 4] >= 1) {
          if (pendingStroke !== colour || pendingWidth !== width) {
            flush(); ctx.beginPath(); pendingStroke = colour; pendingWidth = width;
          }
          this.linePath(p, first, pointCount, closed);
          continue;
        }
        flush();
        ctx.beginPath();
        this.linePath(p, first, pointCount, closed);
        this.setStroke(colour, width);
        ctx.stroke();
      } else if (kind === KIND_TEXT) {
        flush();
        this.drawText(f, u, b, i, o, bytes);
      } else if (kind === KIND_PUSH) {
        flush();
        const x = f[i + 10], y = f[i + 11], w = f[i + 12], h = f[i + 13];
        ctx.save();
        ctx.beginPath();
        if (Number.isFinite(x + y + w + h)) ctx.rect(x - w / 2, y - h / 2, w, h);
        ctx.clip(); // an unusable clip is empty: it hides what it holds
        clips++;
      } else if (kind === KIND_POP) {
        flush();
        if (clips > 0) { ctx.restore(); clips--; this.resetState(); }
      } else if (kind === KIND_GROUP && !this.usePictures && b[o + 3] === 0) {
        // Shape by shape as its picture shows it: turned to the step, its origin on a pixel.
        const e = this.entryFor(u, i), x = f[i + 10], y = f[i + 11], by = this.stepOf(f[i + 14]) * TWO_PI / TURNS - f[i + 14];
        if (!e || e.canvas === null || !Number.isFinite(by + x + y)) continue;
        flush();
        const c = Math.cos(by), s = Math.sin(by);
        this.base = [c, s, -s, c, Math.round(x) - c * x + s * y, Math.round(y) - s * x - c * y];
        this.unturn();
        turned = false;
        snapEnd = n + 1 + u[i + 18];
      } else if (kind === KIND_GROUP && (b[o + 3] !== 0 || this.usePictures) && this.drawing === null) {
        const groupEnd = Math.min(end, n + 1 + u[i + 18]);
        let pic = null;
        if (b[o + 3] !== 0) { // kept: no shapes follow
          const e = this.entryFor(u, i);
          if (e !== undefined && e.canvas !== null) pic = e;
          if (pic === null) { this.lostKept(); continue; }
          e.used = this.frame;
          this.keptDrawn++;
        } else {
          pic = this.picture(f, u, b, p, bytes, n, groupEnd);
        }
        if (pic === null) continue; // its shapes follow, drawn one by one
        if (this.record) for (let m = n + 1; m < groupEnd; m++) if (b[m * STRIDE] === KIND_TEXT) this.recordText(f, u, m * WORDS, bytes);
        n = groupEnd - 1;
        if (cull) {
          this.pictureBounds(pic, f, i);
          if (!this.boxTouchesDamage()) continue;
        }
        const x = Math.round(f[i + 10]), y = Math.round(f[i + 11]), step = this.stepOf(f[i + 14]);
        if (!Number.isFinite(x + y + step)) continue; // setTransform would ignore it
        flush();
        ctx.beginPath(); // the canvas moves the path it holds into every new transform: hundreds of eggs
        // Turned by whole quarters about its origin; back to the canvas's pixels before the next shape.
        const copy = this.stepCopy(pic, step % TURNS_KEPT), q = QUARTERS[step / TURNS_KEPT | 0];
        ctx.setTransform(q[0], q[1], -q[1], q[0], x, y);
        ctx.drawImage(copy.canvas, copy.x, copy.y);
        turned = true;
      }
    }
    flush();
    if (snapEnd >= 0) this.base = null;
    if (turned || snapEnd >= 0) ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (clips > 0) {
      while (clips-- > 0) ctx.restore();
      this.resetState();
    }
  }
}
