// The page of the browser front end. It only draws what the window model
// says (GET state, GET picture.png) and sends back what the person does, as
// the action lines a script would give (POST action). After every action it
// asks the model again, so the page always shows the model's own state. A
// request kept open on `session` tells it when the sheet is about to time
// out and how it ended, and, when it fails, that lumetra has gone.
//
// Every window is drawn once and then brought up to date in place, so the
// control under the pointer or the keyboard stays the same element: a held
// slider keeps its thumb, a field its focus, a screen reader its place.
'use strict';

const TEXTS = {
  en: {
    title: 'LUMETRA-DX',
    refused: 'Not done: ',
    lost: 'The connection to lumetra is lost.',
    places: 'Places:',
    up: 'Up',
    name: 'File name:',
    files: 'Files',
    open: 'Open',
    save: 'Save',
    cancel: 'Cancel',
    close: 'Close',
    outside: 'Only files in your home and the state folder can be chosen.',
    noName: 'Type a file name first.',
    allowed: (low, high) => `Allowed: ${low} to ${high}`,
    closing: 'Closing…',
    closesIn: (seconds) => `Nothing has been done here for a while: the sheet closes in ${seconds} seconds.`,
    keepOpen: 'Keep it open',
    back: 'Back to the printer\'s page',
    end: {
      stored: (detail) => `Saved as the printing preferences of ${detail}`,
      written: (detail) => `Saved as the settings record ${detail}`,
      configured: (detail) => `Saved — ${detail}`,
      closed: () => 'Closed — nothing was saved',
      cancelled: () => 'Cancelled — nothing changed',
      timeout: () => 'Timed out — nothing was saved',
      failed: (detail) => `Not saved: ${detail}`,
      stopped: () => 'lumetra has stopped',
    },
    timedOutToo: ' (then the sheet timed out)',
  },
  ja: {
    title: 'LUMETRA-DX',
    refused: '実行できません: ',
    lost: 'lumetra との接続が切れました。',
    places: '場所:',
    up: '上へ',
    name: 'ファイル名:',
    files: 'ファイル',
    open: '開く',
    save: '保存',
    cancel: 'キャンセル',
    close: '閉じる',
    outside: 'ホームフォルダーと状態フォルダーの中のファイルだけを選べます。',
    noName: '先にファイル名を入力してください。',
    allowed: (low, high) => `指定できる範囲: ${low} ～ ${high}`,
    closing: '閉じています…',
    closesIn: (seconds) => `しばらく操作がないため、あと ${seconds} 秒でシートを閉じます。`,
    keepOpen: '開いたままにする',
    back: 'プリンターのページに戻る',
    end: {
      stored: (detail) => `${detail} の印刷設定として保存しました`,
      written: (detail) => `設定レコード ${detail} として保存しました`,
      configured: (detail) => `保存しました — ${detail}`,
      closed: () => '閉じました — 何も保存されていません',
      cancelled: () => 'キャンセルしました — 何も変更されていません',
      timeout: () => '時間切れ — 何も保存されていません',
      failed: (detail) => `保存できませんでした: ${detail}`,
      stopped: () => 'lumetra が停止しました',
    },
    timedOutToo: '（その後シートは時間切れで閉じました）',
  },
};

const IDCANCEL = 2;
const MARGIN = 24;
// A drop-down list shows only its field; the template's height includes the list.
const COMBO_FIELD_HEIGHT = 21;
// How a range label of the templates reads: "(1-240)", "(25.0- 64.0)".
const RANGE_LABEL = /^\(\s*(-?\d+(?:\.\d+)?)\s*[-–~]\s*(-?\d+(?:\.\d+)?)\s*\)$/;

let texts = TEXTS.en;
let state = null;
let queue = Promise.resolve();
let pending = 0;
let lastBeeps = null;
let ended = false;    // the page has said how the sheet ended
let closing = false;  // the dialog takes no more input
let scale = 1;
let chooser = null;   // the file chooser's state while a file dialog is open
let frames = 0;       // pictures drawn so far
const pictures = new Map();  // window handle -> the picture (or part) to draw next
let lastPicture = null;      // the window and number of the picture the page drew last
const views = new Map();     // window handle -> what the page made for it
const sliding = new Set();   // ids of the sliders whose thumb is held

const desktop = document.getElementById('desktop');
const stage = document.getElementById('stage');
const notice = document.getElementById('notice');
const hint = document.getElementById('hint');
const warning = document.getElementById('warning');
const ending = document.getElementById('ending');

function say(text) {
  notice.textContent = text;
  notice.classList.toggle('shown', text !== '');
}

// Actions go one after the other, each followed by a fresh look at the model.
function enqueue(work) {
  pending++;
  document.body.dataset.busy = 'true';
  queue = queue.then(work).catch(() => { if (!ended) say(texts.lost); }).finally(() => {
    pending--;
    if (pending === 0) document.body.dataset.busy = 'false';
  });
  return queue;
}

// Every line sent, in order: what the person did, as a script would say it.
const sent = [];
window.lumetraSentLines = sent;

// This page's name for the server, and how many actions it has sent: the
// looks sent with an action are answered once the action is done.
const PAGE = [...crypto.getRandomValues(new Uint8Array(8))].map((b) => b.toString(16).padStart(2, '0')).join('');
let actions = 0;

function send(line) {
  if (ended || closing) return queue;
  sent.push(line);
  return enqueue(async () => {
    // The action and the look at what it did leave together: the picture is
    // on its way while the model still works.
    const n = ++actions;
    const [reply] = await Promise.all([
      fetch(`action?page=${PAGE}&n=${n}`, { method: 'POST', body: line }).then((r) => r.json()),
      refresh(),
    ]);
    say(reply.error ? texts.refused + reply.error : '');
  });
}

async function refresh() {
  // The state and the picture of the same moment, after the last action
  // sent: nothing else reaches the model between them, as the page sends one
  // thing at a time. One picture is on its way at a time: a frame asked for
  // meanwhile waits for it, and only the newest state's picture is asked for.
  const after = `page=${PAGE}&after=${actions}`;
  // Only what changed of the picture the page has drawn comes, drawn over it.
  const drawn = lastPicture && views.get(lastPicture.window);
  const base = drawn && drawn.frame === lastPicture.frame ? lastPicture.frame : null;
  const since = base !== null ? `&since=${base}` : '';
  const [response, picture] = await Promise.all([fetch('state?' + after), fetch(`picture.png?${after}${since}`)]);
  const next = await response.json();
  texts = TEXTS[next.lang] || TEXTS.en;
  document.documentElement.lang = next.lang;
  if (next.ended) {
    showClosing();
    return;
  }
  const top = next.windows[next.windows.length - 1];
  if (top) {
    if (picture.ok) {
      const number = (name) => (picture.headers.get(name) || '').split(' ').map(Number);
      const [width, height] = number('X-Size');
      const [x, y] = number('X-Part');
      // Decoded before it is drawn, so it is never drawn half.
      const bitmap = picture.status === 200 ? await createImageBitmap(await picture.blob()) : null;
      const whole = bitmap !== null && x === 0 && y === 0 && bitmap.width === width && bitmap.height === height;
      pictures.clear();
      pictures.set(picture.headers.get('X-Window'), { frame: Number(picture.headers.get('X-Frame')), width, height,
        x, y, bitmap, base: whole ? null : base });
    }
  }
  state = next;
  render();
  document.body.dataset.frame = String(++frames);
}

// ---- texts of the model ------------------------------------------------------------------

// "&Apply" -> "Apply": what a screen reader says.
function plain(text) {
  return text.replace(/&(.)/g, '$1');
}

// The mnemonic letter of "&Apply", or ''.
function mnemonic(text) {
  const found = /&([^&])/.exec(text.replace(/&&/g, ''));
  return found ? found[1].toUpperCase() : '';
}

// "&Apply" -> "Apply" with the A underlined as the platform shows it. The
// control is named with the plain words (aria-label), so a screen reader
// never reads the underlined letter apart: what is drawn is hidden from it.
function caption(element, text) {
  const found = /&([^&])/.exec(text.replace(/&&/g, '\u0000\u0000'));
  const clean = (s) => s.replace(/&&/g, '&');
  const drawn = document.createElement('span');
  drawn.setAttribute('aria-hidden', 'true');
  if (!found) {
    drawn.append(clean(text));
  } else {
    const at = found.index;
    const u = document.createElement('u');
    u.textContent = text[at + 1];
    drawn.append(clean(text.slice(0, at)), u, clean(text.slice(at + 2)));
  }
  element.replaceChildren(drawn);
}

// Only what changed is touched, so that drawing the page again costs the
// browser no layout when nothing moved.
function place(element, rect) {
  const key = rect.join(',');
  if (element.dataset.rect === key) return;
  element.dataset.rect = key;
  element.style.left = rect[0] + 'px';
  element.style.top = rect[1] + 'px';
  element.style.width = Math.max(rect[2] - rect[0], 0) + 'px';
  element.style.height = Math.max(rect[3] - rect[1], 0) + 'px';
}

function attribute(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

function inside(rect, outer) {
  return rect[0] >= outer[0] && rect[1] >= outer[1] && rect[2] <= outer[2] && rect[3] <= outer[3];
}

// ---- pointer ------------------------------------------------------------------------------

// Pixel of the top window's client area under a pointer event, in the
// model's own pixels whatever the page's scale.
function clientPoint(event) {
  const client = document.querySelector('.window.top .client');
  const box = client ? client.getBoundingClientRect() : { left: 0, top: 0 };
  return [Math.floor((event.clientX - box.left) / scale), Math.floor((event.clientY - box.top) / scale)];
}

// Mouse presses, drags and releases over the model's own drawing go to the
// model as mouse actions at client pixels of the top window; moves are
// coalesced, so the model (and the picture) follow the pointer as fast as
// they can, never behind it.
const drag = { active: false, moving: false, last: null };

function forwardMouse(element) {
  element.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || ended || closing) return;
    if (event.target !== element) return;
    event.preventDefault();
    drag.active = true;
    const [x, y] = clientPoint(event);
    send(`mouse down ${x} ${y}`);
  });
}

document.addEventListener('pointermove', (event) => {
  if (!drag.active) return;
  drag.last = clientPoint(event);
  if (drag.moving) return;
  drag.moving = true;
  const flush = () => {
    const [x, y] = drag.last;
    drag.last = null;
    send(`mouse move ${x} ${y}`).then(() => {
      if (drag.last && drag.active) flush(); else drag.moving = false;
    });
  };
  flush();
});

function releaseMouse(event) {
  if (!drag.active) return;
  drag.active = false;
  const [x, y] = clientPoint(event);
  // A move still waiting goes first: the model sees the pointer arrive, then the release.
  if (drag.last) {
    const [mx, my] = drag.last;
    drag.last = null;
    send(`mouse move ${mx} ${my}`);
  }
  send(`mouse up ${x} ${y}`);
}
document.addEventListener('pointerup', releaseMouse);
document.addEventListener('pointercancel', releaseMouse);

// ---- keyboard -----------------------------------------------------------------------------

function keyName(event) {
  const simple = {
    Tab: 'Tab', Enter: 'Enter', Escape: 'Escape', ' ': 'Space',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End',
  };
  if (event.altKey && !event.ctrlKey && /^[a-z0-9]$/i.test(event.key)) return 'Alt+' + event.key.toUpperCase();
  const name = simple[event.key];
  if (!name) return null;
  if (event.ctrlKey && (name === 'Tab' || name === 'PageUp' || name === 'PageDown'))
    return 'Ctrl+' + (event.shiftKey && name === 'Tab' ? 'Shift+' : '') + name;
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (name === 'Tab' && event.shiftKey) return 'Shift+Tab';
  if (['PageUp', 'PageDown', 'Home', 'End'].includes(name)) return null;
  return name;
}

// Keys that move around the dialog are the model's; a text field keeps the
// keys that edit its text, and hands its text over before the focus moves.
function onKey(event) {
  if (ended || closing || !state) return;
  if (chooser && chooser.top) return;  // the chooser has keys of its own
  const name = keyName(event);
  if (!name) return;
  const target = event.target;
  const isText = target instanceof HTMLInputElement && target.type === 'text' || target instanceof HTMLTextAreaElement;
  const isSelect = target instanceof HTMLSelectElement || target instanceof HTMLInputElement && target.type === 'range';
  if ((isText || isSelect) && ['Up', 'Down', 'Left', 'Right', 'Space'].includes(name)) return;
  if (target === warning.querySelector('button') || ending.contains(target)) return;
  event.preventDefault();
  if (isText && target.dataset.dirty === 'true') commitText(target);
  send('key ' + name);
}

function commitText(input) {
  input.dataset.dirty = 'false';
  send(`type ${input.dataset.id} ${input.value}`);
}

// ---- controls -----------------------------------------------------------------------------

// The static texts and group captions that name each control, as the
// dialog manager pairs them: the text right before a control labels it (a
// slider's value field and an up-down share their neighbour's), and a
// control inside a group box is named with the group's caption first.
function labelsOf(controls) {
  const labels = new Map();
  let label = null;
  let previous = null;
  controls.forEach((control, index) => {
    const role = control.role;
    const key = controlKey(controls, index);
    if (role === 'static' && control.text !== '' && !RANGE_LABEL.test(control.text)) {
      label = key;
      previous = null;
      return;
    }
    if (['edit', 'combo', 'list', 'trackbar', 'updown'].includes(role)) {
      const own = label !== null ? [label] : previous ? (labels.get(previous) || []).slice(-1) : [];
      const group = controls.findIndex((g) => g.role === 'group' && g.text !== '' && g !== control &&
        inside(control.rect, g.rect));
      labels.set(key, (group >= 0 ? [controlKey(controls, group)] : []).concat(own));
      label = null;
      previous = key;
      return;
    }
    if (role === 'check' || role === 'radio') {
      // Named by its own caption, after its group's (three boxes say "Same").
      const group = controls.findIndex((g) => g.role === 'group' && g.text !== '' && inside(control.rect, g.rect));
      if (group >= 0) labels.set(key, [controlKey(controls, group)]);
    }
    if (role !== 'frame' && role !== 'icon' && role !== 'group') {
      label = null;
      previous = null;
    }
  });
  return labels;
}

// A name for a control that is the same every time the window is drawn:
// ids repeat (65535 for every unnamed static), so the role and the
// occurrence count too.
function controlKey(controls, index) {
  const { id, role } = controls[index];
  let occurrence = 0;
  for (let i = 0; i < index; i++) if (controls[i].id === id && controls[i].role === role) occurrence++;
  return `${role}-${id}-${occurrence}`;
}

// The allowed values of a field, as the page says them when the field is
// refused: its range label, else its up-down's range, else the dialog's own
// limits the server knows.
function rangeOf(controls, index) {
  for (let i = index + 1; i < controls.length && i <= index + 3; i++) {
    const next = controls[i];
    if (['edit', 'combo', 'list', 'push', 'defpush', 'check', 'radio'].includes(next.role)) break;
    if (next.role === 'static') {
      const found = RANGE_LABEL.exec(next.text);
      if (found) return [found[1], found[2]];
    }
    if (next.role === 'updown') return [String(next.range[0]), String(next.range[1])];
  }
  const known = state.ranges && state.ranges[String(controls[index].id)];
  return known ? known.map(String) : null;
}

function makeControl(control) {
  const id = control.id;
  let element = null;
  switch (control.role) {
    case 'push':
    case 'defpush': {
      element = document.createElement('button');
      element.type = 'button';
      element.addEventListener('click', (event) => { event.preventDefault(); send(`click ${id}`); });
      break;
    }
    case 'check':
    case 'radio': {
      element = document.createElement('label');
      const box = document.createElement('input');
      box.type = control.role === 'check' ? 'checkbox' : 'radio';
      box.tabIndex = -1;
      const text = document.createElement('span');
      element.append(box, text);
      element.addEventListener('click', (event) => {
        event.preventDefault();
        if (!box.disabled) send(`click ${id}`);
      });
      break;
    }
    case 'edit': {
      const multiline = (control.style & 0x4) !== 0;
      element = document.createElement(multiline ? 'textarea' : 'input');
      if (!multiline) element.type = 'text';
      element.spellcheck = false;
      element.autocomplete = 'off';
      element.addEventListener('input', () => { element.dataset.dirty = 'true'; });
      element.addEventListener('change', () => { if (element.dataset.dirty === 'true') commitText(element); });
      break;
    }
    case 'combo':
    case 'list': {
      element = document.createElement('select');
      if (control.role === 'list') element.size = 4;
      element.addEventListener('change', () => send(`select ${id} #${element.selectedIndex}`));
      break;
    }
    case 'updown': {
      // A spin button as a screen reader knows it; the arrows are for the mouse.
      element = document.createElement('div');
      element.classList.add('updown');
      element.setAttribute('role', 'spinbutton');
      element.tabIndex = -1;
      for (const direction of ['up', 'down']) {
        const arrow = document.createElement('button');
        arrow.type = 'button';
        arrow.dataset.direction = direction;  // its arrow drawn by the style sheet
        arrow.tabIndex = -1;
        arrow.setAttribute('aria-hidden', 'true');
        arrow.addEventListener('click', (event) => { event.preventDefault(); send(`spin ${id} ${direction}`); });
        element.append(arrow);
      }
      break;
    }
    case 'trackbar': {
      element = document.createElement('input');
      element.type = 'range';
      element.step = '1';
      // While the thumb is held the model follows it (coalesced), and the
      // page is drawn again each time, the value and the preview with it.
      let latest = null;
      let flowing = false;
      element.addEventListener('pointerdown', () => sliding.add(id));
      const letGo = () => { if (sliding.delete(id) && !flowing) render(); };
      element.addEventListener('pointerup', letGo);
      element.addEventListener('pointercancel', letGo);
      element.addEventListener('input', () => {
        latest = element.value;
        if (flowing) return;
        flowing = true;
        const flush = () => {
          const value = latest;
          latest = null;
          send(`slide ${id} ${value}`).then(() => {
            if (latest !== null) flush(); else flowing = false;
          });
        };
        flush();
      });
      break;
    }
    case 'custom': {
      element = document.createElement('div');
      element.classList.add('custom');
      forwardMouse(element);
      break;
    }
    case 'static':
    case 'group': {
      // The model draws them; the page has their words as text for reading and finding.
      element = document.createElement('span');
      element.classList.add('text');
      break;
    }
    default:
      return null;  // icons and frames: only the picture shows them
  }
  element.classList.add('ctl');
  element.dataset.id = String(id);
  element.dataset.role = control.role;
  if (control.role !== 'custom' && control.role !== 'static' && control.role !== 'group')
    element.addEventListener('pointerdown', (event) => event.stopPropagation());
  return element;
}

function updateControl(element, control, labelled, view) {
  let labelIds = labelled;
  const enabled = control.enabled;
  const role = control.role;
  let rect = control.rect;
  switch (role) {
    case 'push':
    case 'defpush':
      if (element.dataset.text !== control.text) {
        caption(element, control.text);
        element.dataset.text = control.text;
      }
      attribute(element, 'aria-label', plain(control.text));
      element.classList.toggle('default', role === 'defpush');
      break;
    case 'check':
    case 'radio': {
      const box = element.firstChild;
      box.checked = control.checked;
      box.disabled = !enabled;
      if (element.dataset.text !== control.text) {
        caption(element.lastChild, control.text);
        element.dataset.text = control.text;
      }
      const group = (labelIds || []).map((l) => view.textOf.get(l)).find((t) => t);
      attribute(box, 'aria-label', (group ? plain(group) + ' ' : '') + plain(control.text));
      element.classList.toggle('disabled', !enabled);
      labelIds = null;
      break;
    }
    case 'edit':
      if (!(document.activeElement === element && element.dataset.dirty === 'true')) {
        if (element.value !== control.text) element.value = control.text;
        element.dataset.dirty = 'false';
      }
      element.readOnly = (control.style & 0x800) !== 0;
      break;
    case 'combo':
    case 'list': {
      const items = JSON.stringify(control.items);
      if (element.dataset.items !== items) {
        element.replaceChildren(...control.items.map((item, index) => {
          const option = document.createElement('option');
          option.value = String(index);
          option.textContent = item;
          return option;
        }));
        element.dataset.items = items;
      }
      if (element.selectedIndex !== control.selection) element.selectedIndex = control.selection;
      if (role === 'combo') rect = [rect[0], rect[1], rect[2], Math.min(rect[3], rect[1] + COMBO_FIELD_HEIGHT)];
      break;
    }
    case 'updown':
      attribute(element, 'aria-valuenow', String(control.pos));
      attribute(element, 'aria-valuemin', String(control.range[0]));
      attribute(element, 'aria-valuemax', String(control.range[1]));
      attribute(element, 'aria-disabled', String(!enabled));
      for (const arrow of element.children) arrow.disabled = !enabled;
      break;
    case 'trackbar':
      element.min = String(control.range[0]);
      element.max = String(control.range[1]);
      // A held thumb stays where the pointer has it.
      if (!sliding.has(control.id)) element.value = String(control.pos);
      attribute(element, 'aria-valuenow', String(sliding.has(control.id) ? element.value : control.pos));
      attribute(element, 'aria-valuemin', String(control.range[0]));
      attribute(element, 'aria-valuemax', String(control.range[1]));
      break;
    case 'custom':
      element.classList.toggle('disabled', !enabled);
      break;
    case 'static':
    case 'group':
      if (element.textContent !== plain(control.text)) element.textContent = plain(control.text);
      if (role === 'group') rect = [rect[0] + 8, rect[1], rect[2] - 8, rect[1] + 14];
      break;
    default:
      break;
  }
  if (labelIds && labelIds.length > 0) attribute(element, 'aria-labelledby', labelIds.join(' '));
  // Alt+letter reaches a control by its own caption's letter or its label's.
  const key = mnemonic(control.text) || (labelIds || []).map((l) => mnemonic(view.textOf.get(l) || '')).find((m) => m);
  const named = role === 'check' || role === 'radio' ? element.firstChild : element;
  if (key && role !== 'static' && role !== 'group') attribute(named, 'aria-keyshortcuts', 'Alt+' + key);
  if ('disabled' in element && !['custom', 'static', 'group', 'updown'].includes(role)) element.disabled = !enabled;
  element.classList.toggle('model-focus', control.focused);
  place(element, rect);
}

// ---- windows ------------------------------------------------------------------------------

function frameOffsets(win) {
  const width = win.rect[2] - win.rect[0];
  const height = win.rect[3] - win.rect[1];
  if (win.clientOrigin) return { border: win.clientOrigin[0], top: win.clientOrigin[1], width, height };
  const border = Math.max(Math.round((width - win.client[0]) / 2), 0);
  return { border, top: Math.max(height - win.client[1] - border, 0), width, height };
}

function makeView(win) {
  const element = document.createElement('div');
  element.className = 'window';
  const picture = document.createElement('canvas');
  picture.className = 'picture';
  const title = document.createElement('span');
  title.className = 'title';
  title.id = `title-${win.handle}`;
  const client = document.createElement('div');
  client.className = 'client';
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'close';
  close.tabIndex = -1;
  // The caption's ×: the same as Cancel (Escape), as the platform's dialogs have it.
  close.addEventListener('click', (event) => {
    event.preventDefault();
    if (views.get(win.handle) && views.get(win.handle).top) send('key Escape');
  });
  const message = document.createElement('p');
  message.className = 'message';
  message.id = `message-${win.handle}`;
  element.append(picture, title, client, close, message);
  element.setAttribute('aria-labelledby', title.id);
  forwardMouse(client);
  return { element, picture, title, client, close, message, controls: new Map(), textOf: new Map(), tabs: null, top: null };
}

function updateView(view, win, isTop, origin) {
  const frame = frameOffsets(win);
  const { element } = view;
  element.dataset.kind = win.dump.kind;
  element.dataset.template = String(win.dump.template);
  element.classList.toggle('top', isTop);
  element.classList.toggle('below', !isTop);
  element.style.left = (win.rect[0] - origin[0]) + 'px';
  element.style.top = (win.rect[1] - origin[1]) + 'px';
  element.style.width = frame.width + 'px';
  element.style.height = frame.height + 'px';
  element.title = win.dump.caption;
  attribute(element, 'role', win.dump.kind === 'messagebox' ? 'alertdialog' : 'dialog');
  attribute(element, 'aria-modal', String(isTop));
  // Below a modal window nothing takes input or is offered to a screen reader.
  element.inert = !isTop;
  if (isTop) element.removeAttribute('aria-hidden'); else attribute(element, 'aria-hidden', 'true');
  view.title.textContent = win.dump.caption;
  view.title.style.left = frame.border + 'px';
  view.title.style.top = frame.border + 'px';
  view.message.textContent = win.dump.text || '';
  view.message.hidden = !win.dump.text;
  if (win.dump.text) attribute(element, 'aria-describedby', view.message.id);
  else element.removeAttribute('aria-describedby');
  const picture = pictures.get(win.handle);
  // A part goes only over the picture it was made against; else the next
  // look brings the whole picture.
  if (picture && picture.base !== null && view.frame !== picture.base) {
    pictures.delete(win.handle);
    if (picture.bitmap) picture.bitmap.close();
    lastPicture = null;
  } else if (picture) {
    pictures.delete(win.handle);
    const canvas = view.picture;
    if (canvas.width !== picture.width || canvas.height !== picture.height) {
      canvas.width = picture.width;
      canvas.height = picture.height;
    }
    if (picture.bitmap) {
      canvas.getContext('2d').drawImage(picture.bitmap, picture.x, picture.y);
      picture.bitmap.close();
    }
    view.frame = picture.frame;
    canvas.dataset.frame = String(picture.frame);
    lastPicture = { window: win.handle, frame: picture.frame };
  }
  const { client } = view;
  client.style.left = frame.border + 'px';
  client.style.top = frame.top + 'px';
  client.style.width = win.client[0] + 'px';
  client.style.height = win.client[1] + 'px';
  view.close.hidden = !win.closeButton;
  attribute(view.close, 'aria-label', texts.close);
  if (win.closeButton) place(view.close, win.closeButton);

  // A file dialog is the page's own chooser, above and below a message box alike:
  // the model's folder it lists may lie outside what the page may show.
  if (win.dump.kind === 'filedialog') {
    view.picture.hidden = false;
    if (!view.chooser || view.top !== isTop) {
      client.replaceChildren();
      view.controls.clear();
      view.chooser = renderChooser(win, isTop);
      client.append(view.chooser);
      refreshChooser(view.chooser);  // in the page, so that its name field can take the focus
    } else {
      refreshChooser(view.chooser);
    }
    view.top = isTop;
    return;
  }
  if (view.top !== isTop) {
    client.replaceChildren();
    view.controls.clear();
    view.tabs = null;
    view.top = isTop;
  }
  if (!isTop) return;  // below: the picture it had when it was on top

  updateTabs(view, win);
  const controls = win.dump.controls;
  const labels = labelsOf(controls);
  const keep = new Set();
  view.textOf.clear();
  controls.forEach((control, index) => {
    if (control.role === 'static' || control.role === 'group')
      view.textOf.set(`${win.handle}-${controlKey(controls, index)}`, control.text);
  });
  controls.forEach((control, index) => {
    const key = controlKey(controls, index);
    if (!control.visible) return;
    let made = view.controls.get(key);
    if (!made) {
      made = makeControl(control);
      if (!made) return;
      made.id = `${win.handle}-${key}`;
      view.controls.set(key, made);
      client.append(made);
    }
    keep.add(key);
    let ids = (labels.get(key) || []).map((k) => `${win.handle}-${k}`);
    // A field no text labels (Fine Adjust's channel list) is named after its dialog.
    if (ids.length === 0 && ['edit', 'combo', 'list', 'trackbar'].includes(control.role)) ids = [view.title.id];
    updateControl(made, control, ids, view);
  });
  for (const [key, made] of view.controls) {
    if (!keep.has(key)) {
      made.remove();
      view.controls.delete(key);
    }
  }
}

function updateTabs(view, win) {
  const titles = win.dump.tabs || [];
  if (titles.length === 0) return;
  if (!view.tabs) {
    view.tabs = document.createElement('div');
    view.tabs.className = 'tabs';
    attribute(view.tabs, 'role', 'tablist');
    attribute(view.tabs, 'aria-labelledby', view.title.id);
    view.client.prepend(view.tabs);
  }
  const strip = view.tabs;
  if (strip.children.length !== titles.length) {
    strip.replaceChildren(...titles.map((_, index) => {
      const tab = document.createElement('button');
      tab.type = 'button';
      tab.className = 'tab';
      attribute(tab, 'role', 'tab');
      tab.dataset.tab = String(index);
      tab.addEventListener('pointerdown', (event) => event.stopPropagation());
      tab.addEventListener('click', (event) => { event.preventDefault(); send(`tab ${index}`); });
      return tab;
    }));
  }
  const stripFocused = win.dump.controls.some((c) => c.role === 'tabs' && c.focused);
  titles.forEach((title, index) => {
    const tab = strip.children[index];
    const rect = win.tabRects[index];
    if (rect) place(tab, rect);
    if (tab.dataset.text !== title) {
      caption(tab, title);
      tab.dataset.text = title;
    }
    const current = index === win.dump.tab;
    tab.classList.toggle('current', current);
    attribute(tab, 'aria-selected', String(current));
    attribute(tab, 'aria-label', plain(title));
    tab.tabIndex = current ? 0 : -1;
    const key = mnemonic(title);
    if (key) attribute(tab, 'aria-keyshortcuts', 'Alt+' + key);
    tab.classList.toggle('model-focus', stripFocused && current);
  });
}

// ---- the file chooser ---------------------------------------------------------------------

// The file dialog as a simple chooser over the folders lumetra allows, worked
// by mouse or keyboard: arrows in the list, Enter to open a folder or choose
// a file, Escape to cancel.
function renderChooser(win, isTop) {
  const saving = /save|保存/i.test(win.dump.caption);
  const nameControl = win.dump.controls.find((c) => c.role === 'edit');
  if (!chooser || chooser.handle !== win.handle) {
    chooser = { handle: win.handle, folder: win.folder || '', listing: null, name: nameControl ? nameControl.text : '', saving };
    loadFolder(chooser.folder);
  }
  chooser.top = isTop;
  const panel = document.createElement('div');
  panel.className = 'chooser';
  panel.inert = !isTop;
  panel.addEventListener('keydown', onChooserKey);
  chooser.panel = panel;
  return panel;
}

function refreshChooser(panel) {
  if (!chooser) return;
  const listing = chooser.listing;
  const places = document.createElement('div');
  places.className = 'places';
  places.append(texts.places);
  for (const root of (listing && listing.roots) || []) {
    // A place by its folder's own name; the whole path is its title.
    const go = document.createElement('button');
    go.type = 'button';
    go.textContent = root.split('/').filter((part) => part !== '').pop() || root;
    go.title = root;
    go.setAttribute('aria-label', root);
    go.addEventListener('click', () => loadFolder(root));
    places.append(go);
  }
  const row = document.createElement('div');
  row.className = 'row';
  const up = document.createElement('button');
  up.type = 'button';
  up.textContent = texts.up;
  up.disabled = !(listing && listing.parent);
  up.addEventListener('click', () => loadFolder(listing.parent));
  const folder = document.createElement('span');
  folder.className = 'folder';
  folder.textContent = listing ? listing.folder : '';
  row.append(up, folder);
  const list = document.createElement('ul');
  list.setAttribute('role', 'listbox');
  list.setAttribute('aria-label', texts.files);
  list.tabIndex = -1;
  for (const entry of (listing && listing.entries) || []) {
    const item = document.createElement('li');
    item.textContent = entry.name;
    item.className = entry.folder ? 'dir' : 'file';
    item.setAttribute('role', 'option');
    item.tabIndex = -1;
    item.dataset.name = entry.name;
    const picked = !entry.folder && entry.name === chooser.name;
    item.classList.toggle('picked', picked);
    item.setAttribute('aria-selected', String(picked));
    item.addEventListener('click', () => {
      if (entry.folder) loadFolder(listing.folder + '/' + entry.name);
      else pick(entry.name);
    });
    item.addEventListener('dblclick', () => { if (!entry.folder) choose(entry.name); });
    list.append(item);
  }
  // The list takes the focus as one stop: its first entry, or the one picked.
  const first = list.querySelector('li.picked') || list.firstElementChild;
  if (first) first.tabIndex = 0;
  const nameRow = document.createElement('div');
  nameRow.className = 'row';
  const label = document.createElement('label');
  label.textContent = texts.name;
  const name = document.createElement('input');
  name.type = 'text';
  name.value = chooser.name;
  name.id = `chooser-name-${chooser.handle}`;
  label.htmlFor = name.id;
  name.addEventListener('input', () => { chooser.name = name.value; });
  const ok = document.createElement('button');
  ok.type = 'button';
  ok.className = 'choose';
  ok.textContent = chooser.saving ? texts.save : texts.open;
  ok.addEventListener('click', () => choose(chooser.name));
  const cancel = document.createElement('button');
  cancel.type = 'button';
  cancel.className = 'cancel';
  cancel.textContent = texts.cancel;
  cancel.addEventListener('click', () => send(`click ${IDCANCEL}`));
  nameRow.append(label, name, ok, cancel);
  const hadFocus = panel.contains(document.activeElement) ? document.activeElement : null;
  const focusName = hadFocus && hadFocus.tagName === 'INPUT';
  const focusItem = hadFocus && hadFocus.tagName === 'LI' ? hadFocus.dataset.name : null;
  panel.replaceChildren(places, row, list, nameRow);
  if (!chooser.top) return;
  // The name field has the focus when the chooser opens, as the model's dialog does.
  const again = focusItem !== null ? list.querySelector(`li[data-name="${CSS.escape(focusItem)}"]`) : null;
  if (again) again.focus({ preventScroll: true });
  else if (focusName || !hadFocus) name.focus({ preventScroll: true });
}

function pick(name) {
  chooser.name = name;
  say('');
  if (chooser.panel) refreshChooser(chooser.panel);
}

function onChooserKey(event) {
  if (!chooser || !chooser.top || ended || closing) return;
  const target = event.target;
  if (event.key === 'Escape') {
    event.preventDefault();
    send(`click ${IDCANCEL}`);
    return;
  }
  if (target.tagName === 'LI') {
    const items = [...target.parentElement.children];
    const at = items.indexOf(target);
    const move = { ArrowDown: 1, ArrowUp: -1, Home: -at, End: items.length - 1 - at }[event.key];
    if (move !== undefined) {
      event.preventDefault();
      const next = items[Math.max(0, Math.min(items.length - 1, at + move))];
      items.forEach((i) => { i.tabIndex = -1; });
      next.tabIndex = 0;
      next.focus({ preventScroll: false });
      if (next.classList.contains('file')) {
        chooser.name = next.dataset.name;
        const field = chooser.panel.querySelector('input');
        if (field) field.value = chooser.name;
        items.forEach((i) => {
          i.classList.toggle('picked', i === next);
          i.setAttribute('aria-selected', String(i === next));
        });
      }
      return;
    }
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      if (target.classList.contains('dir')) loadFolder(chooser.listing.folder + '/' + target.dataset.name);
      else choose(target.dataset.name);
    }
    return;
  }
  if (event.key === 'Enter' && target.tagName === 'INPUT') {
    event.preventDefault();
    choose(chooser.name);
  }
}

function loadFolder(folder) {
  enqueue(async () => {
    const response = await fetch('files?folder=' + encodeURIComponent(folder || ''));
    const listing = await response.json();
    if (!chooser) return;
    if (!response.ok) {
      // The dialog's own folder may lie outside what can be shown: start at the first allowed one.
      if (!chooser.listing && listing.roots && listing.roots.length > 0 && folder !== listing.roots[0]) {
        loadFolder(listing.roots[0]);
        return;
      }
      say(texts.outside);
      if (!chooser.listing) chooser.listing = { roots: listing.roots, entries: [], folder: '', parent: '' };
    } else {
      say('');
      chooser.listing = listing;
      chooser.folder = listing.folder;
    }
    if (chooser.panel) {
      const wasInList = chooser.panel.contains(document.activeElement) && document.activeElement.tagName === 'LI';
      refreshChooser(chooser.panel);
      if (wasInList) {
        const first = chooser.panel.querySelector('li');
        if (first) first.focus({ preventScroll: true });
      }
    }
  });
}

function choose(name) {
  if (!chooser) return;
  if (!name || name.trim() === '') {
    say(texts.noName);
    const field = chooser.panel && chooser.panel.querySelector('input');
    if (field) field.focus();
    return;
  }
  const path = name.startsWith('/') ? name : chooser.folder + '/' + name;
  enqueue(async () => {
    const response = await fetch('choose', { method: 'POST', body: path });
    const reply = await response.json();
    say(reply.error ? (response.status === 403 ? texts.outside : texts.refused + reply.error) : '');
    await refresh();
  });
}

// ---- the page as a whole ------------------------------------------------------------------

// The windows at the model's own size, or smaller to fit a narrow window,
// in the middle of the page.
function layout() {
  if (!state || state.windows.length === 0) return;
  const windows = state.windows;
  const left = Math.min(...windows.map((w) => w.rect[0])) - MARGIN;
  const top = Math.min(...windows.map((w) => w.rect[1])) - MARGIN;
  const width = Math.max(...windows.map((w) => w.rect[2])) + MARGIN - left;
  const height = Math.max(...windows.map((w) => w.rect[3])) + MARGIN - top;
  scale = Math.min(1, window.innerWidth / width, window.innerHeight / height);
  stage.style.width = width + 'px';
  stage.style.height = height + 'px';
  stage.style.transform = `scale(${scale})`;
  stage.style.left = Math.max(0, (window.innerWidth - width * scale) / 2) + 'px';
  stage.style.top = Math.max(0, (window.innerHeight - height * scale) / 2) + 'px';
  document.body.dataset.scale = String(scale);
  return [left, top];
}

function render() {
  if (!state || ended) return;
  const windows = state.windows;
  const origin = layout();
  const handles = new Set(windows.map((w) => w.handle));
  for (const [handle, view] of views) {
    if (!handles.has(handle)) {
      view.element.remove();
      views.delete(handle);
      pictures.delete(handle);
      if (lastPicture && lastPicture.window === handle) lastPicture = null;
      if (chooser && chooser.handle === handle) chooser = null;
    }
  }
  if (windows.length === 0) return;
  const topWindow = windows[windows.length - 1];
  windows.forEach((win, index) => {
    let view = views.get(win.handle);
    if (!view) {
      view = makeView(win);
      view.element.dataset.handle = win.handle;
      views.set(win.handle, view);
    }
    updateView(view, win, index === windows.length - 1, origin);
    if (stage.children[index] !== view.element) stage.insertBefore(view.element, stage.children[index] || null);
  });

  const topView = views.get(topWindow.handle);
  // The browser's focus follows the model's, where the keys go: after a key
  // that moved it, a click, a refusal that kept it.
  if (topWindow.dump.kind !== 'filedialog') {
    const focused = topWindow.dump.controls.find((c) => c.focused && c.visible);
    let target = null;
    if (focused && focused.role === 'tabs') {
      target = topView.tabs && topView.tabs.querySelector('.tab.current');
    } else if (focused) {
      const index = topWindow.dump.controls.indexOf(focused);
      target = topView.controls.get(controlKey(topWindow.dump.controls, index));
    }
    const focusable = target && (target.querySelector('input, button') || target);
    const typing = document.activeElement && document.activeElement.dataset &&
      document.activeElement.dataset.dirty === 'true';
    if (focusable && typeof focusable.focus === 'function' && document.activeElement !== focusable && !typing) {
      focusable.focus({ preventScroll: true });
      // An edit shows the model's selection: Tab into it selects its whole text.
      if (focused.selected && typeof focusable.setSelectionRange === 'function')
        focusable.setSelectionRange(focused.selected[0], focused.selected[1]);
    }
  }

  const beeps = topWindow.dump.beeps;
  if (lastBeeps !== null && beeps > lastBeeps) {
    const element = topView.element;
    element.classList.remove('beep');
    void element.offsetWidth;
    element.classList.add('beep');
    element.addEventListener('animationend', () => element.classList.remove('beep'), { once: true });
    document.body.dataset.beeps = String(beeps);
    showRange(topWindow, topView);
  } else {
    hideRange(topWindow);
  }
  lastBeeps = beeps;
  document.title = `${topWindow.dump.caption} — ${texts.title}`;
}

// A refused value keeps the focus and the beep; beside the field the page
// says what it takes.
function showRange(win, view) {
  const controls = win.dump.controls;
  const index = controls.findIndex((c) => c.focused && c.role === 'edit');
  if (index < 0) return;
  const range = rangeOf(controls, index);
  if (!range) return;
  const field = view.controls.get(controlKey(controls, index));
  if (!field) return;
  hint.textContent = texts.allowed(range[0], range[1]);
  hint.dataset.for = String(controls[index].id);
  hint.dataset.window = win.handle;
  const box = field.getBoundingClientRect();
  hint.style.left = (box.right + 6) + 'px';
  hint.style.top = box.top + 'px';
  hint.classList.add('shown');
  field.setAttribute('aria-describedby', hint.id);
}

function hideRange(win) {
  if (!hint.classList.contains('shown')) return;
  const focused = win.dump.controls.find((c) => c.focused);
  // It stays while the refused field is being put right.
  if (focused && String(focused.id) === hint.dataset.for && win.handle === hint.dataset.window) return;
  hint.classList.remove('shown');
  const field = document.querySelector('[aria-describedby="hint"]');
  if (field) field.removeAttribute('aria-describedby');
}

function showClosing() {
  if (ended || closing) return;
  closing = true;
  desktop.classList.add('over');
  desktop.inert = true;
  hint.classList.remove('shown');
  warning.classList.remove('shown');
  ending.replaceChildren(Object.assign(document.createElement('p'), { textContent: texts.closing }));
  ending.classList.add('shown');
  document.body.dataset.closing = 'true';
}

// The sheet is over: the page greys itself and says, in a plain sentence,
// what became of the changes.
function showEnd(end, back) {
  if (ended) return;
  closing = true;
  ended = true;
  desktop.classList.add('over');
  desktop.inert = true;
  hint.classList.remove('shown');
  warning.classList.remove('shown');
  say('');
  const sentence = (texts.end[end.kind] || texts.end.failed)(end.detail || '') +
    (end.timedOut && end.kind !== 'timeout' ? texts.timedOutToo : '');
  const words = document.createElement('p');
  words.className = 'sentence';
  words.textContent = sentence;
  ending.replaceChildren(words);
  if (back) {
    const link = document.createElement('a');
    link.href = back;
    link.textContent = texts.back;
    ending.append(link);
  }
  ending.classList.add('shown');
  document.body.dataset.ended = end.kind;
  document.title = `${sentence} — ${texts.title}`;
}

function showWarning(seconds) {
  if (seconds === null || seconds === undefined || ended || closing) {
    warning.classList.remove('shown');
    clearInterval(showWarning.timer);
    return;
  }
  const until = Date.now() + seconds * 1000;
  const words = document.createElement('span');
  const keep = document.createElement('button');
  keep.type = 'button';
  keep.textContent = texts.keepOpen;
  // Any look at the sheet counts as using it.
  keep.addEventListener('click', () => enqueue(() => refresh()));
  const tick = () => {
    words.textContent = texts.closesIn(Math.max(0, Math.ceil((until - Date.now()) / 1000)));
  };
  tick();
  clearInterval(showWarning.timer);
  showWarning.timer = setInterval(tick, 1000);
  warning.replaceChildren(words, keep);
  warning.classList.add('shown');
}

// One request always waits on the session; lumetra answers it when there is
// news, and when lumetra goes away the request fails at once.
async function watchSession() {
  let seen = '';
  for (;;) {
    let session;
    try {
      const response = await fetch('session?seen=' + seen);
      if (!response.ok) throw new Error(String(response.status));
      session = await response.json();
    } catch {
      if (!ended) showEnd({ kind: 'stopped' }, '');
      return;
    }
    seen = String(session.version);
    if (session.end) {
      showEnd(session.end, session.back);
      return;
    }
    if (!session.open) showClosing();
    showWarning(session.closesIn);
  }
}

document.addEventListener('keydown', onKey);
window.addEventListener('resize', () => { if (state && !ended) render(); });
enqueue(() => refresh());
watchSession();
