// What the player sees of the replay's picture. The replay draws into a canvas that is
// never displayed; the screen shows it through desynchronized canvases, whose frames reach
// the display without a frame of the page's own compositor (the larger part of what a
// small change costs the browser otherwise), each changing in copies of a finished picture,
// so that none shows a frame half drawn.
//
// A canvas touched in a frame costs the browser a fixed amount and then a copy of all of
// it, so a frame should touch one canvas, and a small one: the base covers the screen, and
// once the changes of the last frames have stayed inside a small part of it (a chicken
// walking, a bobbing hint) a patch canvas is laid over that part and the frames copy into
// the patch alone. Changes outside the patch go to the base too; where they keep coming
// from elsewhere, or the whole picture changes (a scroll), the patch moves or goes.
//
// Every box copied into the base is copied into the patch where they overlap, so both
// always show the picture; the base may be behind only under the patch, and is brought up
// to date there before the patch moves or goes.

const PATCH_FRAMES = 10;       // frames of changes a patch is placed around, and between two moves
const PATCH_MAX_SHARE = 0.3;   // of the screen: a larger patch saves too little over the base
const PATCH_MARGIN = 8;        // CSS pixels around the changes seen, for small wanderings

// The area of a box { x0, y0, x1, y1 }, in pixels.
function area(box) {
  return (box.x1 - box.x0) * (box.y1 - box.y0);
}

export class Screen {
  constructor(element) {
    this.element = element;
    this.picture = document.createElement('canvas');
    this.ratio = 1;
    this.exact = false;
    this.base = null;   // the layer over the whole screen
    this.patch = null;  // a layer over part of the screen, or null
    this.lost = false;  // a layer lost its content: the next frame is copied whole
    // The box around each recent frame's changes (x0, y0, x1, y1), in a ring; a whole
    // frame is the whole screen.
    this.history = new Float64Array(PATCH_FRAMES * 4);
    this.frames = 0;      // frames in the history, up to PATCH_FRAMES
    this.next = 0;        // the history's slot for the next frame
    this.sincePlaced = 0; // frames since the patch was last placed or dropped
    this.hull = { x0: 0, y0: 0, x1: 0, y1: 0 };
  }

  // A desynchronized opaque canvas over the device pixels [x0, x1) x [y0, y1).
  // The whole screen's layer (`base`) fills the element as the picture does.
  layer(x0, y0, x1, y1, base = false) {
    const canvas = document.createElement('canvas'), ratio = this.ratio;
    canvas.width = x1 - x0;
    canvas.height = y1 - y0;
    // A patch is put at whole CSS pixels that are whole device pixels: one to one.
    canvas.style.cssText = 'position:absolute;display:block;pointer-events:none;' +
      (base ? 'left:0;top:0;width:100%;height:100%'
            : `left:${x0 / ratio}px;top:${y0 / ratio}px;width:${(x1 - x0) / ratio}px;height:${(y1 - y0) / ratio}px`);
    const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    ctx.imageSmoothingEnabled = false;
    canvas.addEventListener('contextrestored', () => { this.lost = true; });
    this.element.appendChild(canvas);
    return { canvas, ctx, x0, y0, x1, y1 };
  }

  // The picture and the screen in device pixels: the next frame is copied whole.
  // `exact`: the screen's size in CSS pixels is a whole number of device pixels, so each
  // layer shows the picture one to one.
  resize(width, height, ratio, exact) {
    this.picture.width = width;
    this.picture.height = height;
    this.ratio = ratio;
    this.exact = exact;
    // New canvases rather than the old ones resized: a desynchronized canvas given a new
    // size after its context was made is no longer displayed.
    this.dropPatch(false);
    if (this.base) this.base.canvas.remove();
    this.base = this.layer(0, 0, width, height, true);
    this.frames = 0;
    this.lost = true;
  }

  // Copies the picture's [x0, x1) x [y0, y1) into `layer`, clipped to it.
  copy(layer, x0, y0, x1, y1) {
    x0 = Math.max(x0, layer.x0); y0 = Math.max(y0, layer.y0);
    x1 = Math.min(x1, layer.x1); y1 = Math.min(y1, layer.y1);
    if (x1 <= x0 || y1 <= y0) return;
    layer.ctx.drawImage(this.picture, x0, y0, x1 - x0, y1 - y0, x0 - layer.x0, y0 - layer.y0, x1 - x0, y1 - y0);
  }

  // Shows the picture's changes: the first `count` of `boxes` ([x0, y0, x1, y1] in whole
  // device pixels), or all of it when `boxes` is null.
  present(boxes, count) {
    const width = this.picture.width, height = this.picture.height, patch = this.patch;
    let inside = patch !== null;
    let x0 = width, y0 = height, x1 = 0, y1 = 0;
    if (boxes === null || this.lost) {
      this.lost = false;
      this.copy(this.base, 0, 0, width, height);
      if (patch) this.copy(patch, 0, 0, width, height);
      inside = false;
      x0 = 0; y0 = 0; x1 = width; y1 = height;
    } else {
      for (let k = 0; k < count; k++) {
        const r = boxes[k];
        if (patch && r[0] >= patch.x0 && r[1] >= patch.y0 && r[2] <= patch.x1 && r[3] <= patch.y1) {
          this.copy(patch, r[0], r[1], r[2], r[3]);
        } else {
          this.copy(this.base, r[0], r[1], r[2], r[3]);
          if (patch) this.copy(patch, r[0], r[1], r[2], r[3]);
          inside = false;
        }
        x0 = Math.min(x0, r[0]); y0 = Math.min(y0, r[1]); x1 = Math.max(x1, r[2]); y1 = Math.max(y1, r[3]);
      }
    }
    const slot = this.next * 4;
    this.next = (this.next + 1) % PATCH_FRAMES;
    this.frames = Math.min(PATCH_FRAMES, this.frames + 1);
    this.history[slot] = x0; this.history[slot + 1] = y0; this.history[slot + 2] = x1; this.history[slot + 3] = y1;
    this.sincePlaced++;
    if (this.sincePlaced < PATCH_FRAMES) return;
    // Placed where the changes stay, moved where they went, or cut down to where they
    // are now; dropped when they spread.
    const hull = this.recentChanges();
    if (patch === null ? hull : !inside || (hull && area(hull) < area(patch) / 2)) this.movePatch(hull);
  }

  // The box around the changes of the last PATCH_FRAMES frames with a margin, at whole CSS
  // pixels (this.hull); null when it is too large for a patch, or not known yet.
  recentChanges() {
    const width = this.picture.width, height = this.picture.height, h = this.history;
    if (this.frames < PATCH_FRAMES || !this.exact) return null;
    let x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (let k = 0; k < PATCH_FRAMES * 4; k += 4) {
      x0 = Math.min(x0, h[k]); y0 = Math.min(y0, h[k + 1]); x1 = Math.max(x1, h[k + 2]); y1 = Math.max(y1, h[k + 3]);
    }
    const margin = PATCH_MARGIN * this.ratio, hull = this.hull;
    hull.x0 = this.onCssPixel(x0 - margin, -1, width); hull.y0 = this.onCssPixel(y0 - margin, -1, height);
    hull.x1 = this.onCssPixel(x1 + margin, 1, width); hull.y1 = this.onCssPixel(y1 + margin, 1, height);
    return hull.x1 > hull.x0 && hull.y1 > hull.y0 && area(hull) <= PATCH_MAX_SHARE * width * height ? hull : null;
  }

  // Lays the patch over `box`, or drops it when `box` is null.
  movePatch(box) {
    this.dropPatch(true);
    if (box === null) return;
    // A new canvas rather than the old one moved: the old one's last frame stays where it
    // was until the page's next frame removes it, and the new one shows up there with its
    // content (the base below is up to date in case it comes a frame later).
    this.patch = this.layer(box.x0, box.y0, box.x1, box.y1);
    this.copy(this.patch, box.x0, box.y0, box.x1, box.y1);
  }

  // The first device pixel from `x` on (`step` -1 or 1) at a whole CSS pixel, within
  // [0, end]; a canvas edge anywhere else would be drawn between device pixels, blurred.
  // NaN when there is none near (a device pixel ratio of no small fraction).
  onCssPixel(x, step, end) {
    const ratio = this.ratio;
    let d = step < 0 ? Math.floor(x) : Math.ceil(x);
    for (let k = 0; k < 64; k++, d += step) {
      if (d <= 0) return 0;
      if (d >= end) return end;
      const css = d / ratio;
      if (Math.abs(css - Math.round(css)) < 1e-6) return d;
    }
    return NaN;
  }

  // Removes the patch; with `update`, first brings the base up to date under it.
  dropPatch(update) {
    this.sincePlaced = 0;
    if (this.patch === null) return;
    if (update) this.copy(this.base, this.patch.x0, this.patch.y0, this.patch.x1, this.patch.y1);
    this.patch.canvas.remove();
    this.patch = null;
  }
}
