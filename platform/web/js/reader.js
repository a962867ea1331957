// What a screen reader finds on the page: the canvas says nothing to it, so a hidden
// live region announces what the game says (the balance now and then, the window that
// opened), and the window open now is a titled group of its texts and real buttons. A
// button pressed here is handed to the game (egg_reader_press), which taps it.
const HIDDEN = 'position:fixed;left:0;top:0;width:1px;height:1px;margin:-1px;padding:0;border:0;' +
               'overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;';

function element(parent, tag, attributes = {}) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  parent.appendChild(e);
  return e;
}

// Keeps `list` (elements of one kind in `parent`, before `before`) as long as `texts`,
// changing only what differs, so that the reader's place on a button survives an update.
function sync(parent, list, texts, tag, before, made) {
  while (list.length > texts.length) list.pop().remove();
  while (list.length < texts.length) {
    const e = document.createElement(tag);
    parent.insertBefore(e, before);
    if (made) made(e, list.length);
    list.push(e);
  }
  texts.forEach((text, i) => { if (list[i].textContent !== text) list[i].textContent = text; });
}

export const reader = {
  live: null,
  group: null,
  heading: null,
  lines: [],
  buttons: [],
  end: null,
  pending: 0,

  ensure() {
    if (this.live) return;
    const root = element(document.body, 'div', { id: 'reader', style: HIDDEN });
    this.live = element(root, 'div', { id: 'reader-live', role: 'status', 'aria-live': 'polite', 'aria-atomic': 'true' });
    this.group = element(root, 'section', { id: 'reader-view' });
    this.heading = element(this.group, 'h2');
    this.end = element(this.group, 'span');
    this.heading.id = 'reader-title';
    this.group.setAttribute('aria-labelledby', 'reader-title');
  },

  announce(text) {
    this.ensure();
    clearTimeout(this.pending);
    if (this.live.textContent !== text) { this.live.textContent = text; return; }
    // The same words again: emptied first, or the reader would not hear a change.
    this.live.textContent = '';
    this.pending = setTimeout(() => { this.live.textContent = text; }, 100);
  },

  // The view in its text form (WebScreenReader.cpp): "T" title, "L" line, "B1"/"B0" button.
  show(text) {
    this.ensure();
    let title = '';
    const lines = [], buttons = [], enabled = [];
    for (const line of text.split('\n')) {
      if (line.startsWith('T')) title = line.slice(1);
      else if (line.startsWith('L')) lines.push(line.slice(1));
      else if (line.startsWith('B')) { buttons.push(line.slice(2)); enabled.push(line[1] === '1'); }
    }
    if (this.heading.textContent !== title) this.heading.textContent = title;
    sync(this.group, this.lines, lines, 'p', this.buttons[0] || this.end);
    sync(this.group, this.buttons, buttons, 'button', this.end, (b, index) => {
      b.type = 'button';
      b.addEventListener('click', () => globalThis.Module._egg_reader_press(index));
    });
    this.buttons.forEach((b, i) => { b.disabled = !enabled[i]; });
  },
};
