// Web Audio: one AudioBuffer per clip, made when it first plays; the context starts
// (and resumes) inside a tap, since browsers let sound start only from a gesture.
export const audio = {
  context: null,
  clips: [], // { samples, rate, buffer }
  resume() {
    try {
      if (!this.context) this.context = new (window.AudioContext || window.webkitAudioContext)();
      if (this.context.state !== 'running') this.context.resume();
    } catch (e) { this.context = null; }
  },
  buffer(heap, ptr, count, rate) {
    this.clips.push({ samples: heap.slice(ptr >> 2, (ptr >> 2) + count), rate, buffer: null });
    return this.clips.length - 1;
  },
  play(id, volume, pitch) {
    const ctx = this.context, clip = this.clips[id];
    if (!ctx || ctx.state !== 'running' || !clip) return; // no gesture yet: silence
    if (!clip.buffer) {
      clip.buffer = ctx.createBuffer(1, clip.samples.length, clip.rate);
      clip.buffer.copyToChannel(clip.samples, 0);
    }
    const source = ctx.createBufferSource();
    source.buffer = clip.buffer;
    source.playbackRate.value = pitch > 0 ? pitch : 1;
    const gain = ctx.createGain();
    gain.gain.value = Math.max(0, Math.min(1, volume));
    source.connect(gain).connect(ctx.destination);
    source.start();
  },
};
