// The page of the browser front end. It only draws what the window model
// says (GET state, GET picture.png) and sends back what the person does, as
// the action lines a script would give (POST action). After every action it
// asks the model again, so the page always shows the model's own state.
'use strict';

const TEXTS = {
  en: {
    title: 'LUMETRA-DX',
    ended: 'The sheet is closed. You can close this page.',
    refused: 'Not done: ',
    lost: 'The connection to lumetra is lost.',
    places: 'Places:',
    up: 'Up',
    name: 'File name:',
    open: 'Open',
    save: 'Save',
    cancel: 'Cancel',
    outside: 'Only files in your home and the state folder can be chosen.',
  },
  ja: {
    title: 'LUMETRA-DX',
    ended: 'シートは閉じられました。このページを閉じてかまいません。',
    refused: '実行できません: ',
    lost: 'lumetra との接続が切れました。',
    places: '場所:',
    up: '上へ',
    name: 'ファイル名:',
    open: '開く',
    save: '保存',
    cancel: 'キャンセル',
    outside: 'ホームフォルダーと状態フォルダーの中のファイルだけを選べます。',
  },
};

const IDOK = 1;
const IDCANCEL = 2;
const MARGIN = 24;

let texts = TEXTS.en;
let state = null;
let queue = Promise.resolve();
let pending = 0;
let lastBeeps = null;
let ended = false;
const pictures = new Map();  // window handle -> object URL of its last picture
let chooser = null;          // the file chooser's state while a file dialog is on top

const desktop = document.getElementById('desktop');
const notice = document.getElementById('notice');

function say(text) {
  notice.textContent = text;
  notice.classList.toggle('shown', text !== '');
}

// Actions go one after the other, each followed by a fresh look at the model.
function enqueue(work) {
  pending++;
  document.body.dataset.busy = 'true';
  queue = queue.then(work).catch(() => say(texts.lost)).finally(() => {
    pending--;
    if (pending === 0) document.body.dataset.busy = 'false';
  });
  return queue;
}

// Every line sent, in order: what the person did, as a script would say it.
const sent = [];
window.lumetraSentLines = sent;

function send(line, afterKey) {
  if (ended) return queue;
  sent.push(line);
  return enqueue(async () => {
    const response = await fetch('action', { method: 'POST', body: line });
    const reply = await response.json();
    say(reply.error ? texts.refused + reply.error : '');
    await refresh(afterKey);
  });
}

async function refresh(afterKey) {
  const response = await fetch('state');
  const next = await response.json();
  texts = TEXTS[next.lang] || TEXTS.en;
  document.documentElement.lang = next.lang;
  if (next.ended) {
    ended = true;
    state = next;
    desktop.replaceChildren();
    say(texts.ended);
    document.body.dataset.ended = 'true';
    return;
  }
  const top = next.windows[next.windows.length - 1];
  if (top) {
    const picture = await fetch('picture.png');
    if (picture.ok) {
      const url = URL.createObjectURL(await picture.blob());
      const old = pictures.get(top.handle);
      pictures.set(top.handle, url);
      if (old) URL.revokeObjectURL(old);
    }
  }
  state = next;
  render(afterKey);
}

// "&Apply" -> "Apply" with the A underlined as the platform shows it.
function caption(element, text) {
  element.replaceChildren();
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '&' && i + 1 < text.length) {
      i++;
      if (text[i] === '&') {
        element.append('&');
      } else {
        const u = document.createElement('u');
        u.textContent = text[i];
        element.append(u);
      }
    } else {
      element.append(text[i]);
    }
  }
}

function place(element, rect) {
  element.style.left = rect[0] + 'px';
  element.style.top = rect[1] + 'px';
  element.style.width = Math.max(rect[2] - rect[0], 0) + 'px';
  element.style.height = Math.max(rect[3] - rect[1], 0) + 'px';
}

// Pixel of the top window's client area under a pointer event.
function clientPoint(event) {
  const client = document.querySelector('.window.top .client');
  const box = client ? client.getBoundingClientRect() : { left: 0, top: 0 };
  return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
}

// Mouse presses, drags and releases over the model's own drawing go to the
// model as mouse actions at client pixels of the top window. The page is
// drawn again after every action, so a drag is followed on the document,
// not on the element it started on.
const drag = { active: false, moving: false, last: null };

function forwardMouse(element) {
  element.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || ended) return;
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
  // Moves are coalesced: the latest one goes when the previous has been handled.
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
  if (holdRender) {
    holdRender = false;
    setTimeout(() => render(false), 0);  // after the slider's own change event
  }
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

// While a slider's thumb is held the page is not drawn again, so the thumb
// stays under the pointer; the model follows all the same.
let holdRender = false;

function keyName(event) {
  const simple = {
    Tab: event.shiftKey ? 'Shift+Tab' : 'Tab', Enter: 'Enter', Escape: 'Escape', ' ': 'Space',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  };
  if (event.altKey && /^[a-z0-9]$/i.test(event.key)) return 'Alt+' + event.key.toUpperCase();
  return simple[event.key] || null;
}

// Keys that move around the dialog are the model's; a text field keeps the
// keys that edit its text, and hands its text over before the focus moves.
function onKey(event) {
  if (ended || !state || chooser) return;
  const name = keyName(event);
  if (!name) return;
  const target = event.target;
  const isText = target instanceof HTMLInputElement && target.type === 'text' || target instanceof HTMLTextAreaElement;
  const isSelect = target instanceof HTMLSelectElement || target instanceof HTMLInputElement && target.type === 'range';
  if ((isText || isSelect) && ['Up', 'Down', 'Left', 'Right', 'Space'].includes(name)) return;
  event.preventDefault();
  if (isText && target.dataset.dirty === 'true') commitText(target);
  send('key ' + name, true);
}

function commitText(input) {
  input.dataset.dirty = 'false';
  send(`type ${input.dataset.id} ${input.value}`);
}

function makeControl(control, client) {
  const id = control.id;
  const enabled = control.enabled;
  let element = null;
  switch (control.role) {
    case 'push':
    case 'defpush': {
      element = document.createElement('button');
      element.type = 'button';
      caption(element, control.text);
      if (control.role === 'defpush') element.classList.add('default');
      element.addEventListener('click', (event) => { event.preventDefault(); send(`click ${id}`); });
      break;
    }
    case 'check':
    case 'radio': {
      element = document.createElement('label');
      const box = document.createElement('input');
      box.type = control.role === 'check' ? 'checkbox' : 'radio';
      box.checked = control.checked;
      box.disabled = !enabled;
      box.tabIndex = -1;
      const text = document.createElement('span');
      caption(text, control.text);
      element.append(box, text);
      if (!enabled) element.classList.add('disabled');
      element.addEventListener('click', (event) => {
        event.preventDefault();
        if (enabled) send(`click ${id}`);
      });
      break;
    }
    case 'edit': {
      const multiline = (control.style & 0x4) !== 0;
      element = document.createElement(multiline ? 'textarea' : 'input');
      if (!multiline) element.type = 'text';
      element.value = control.text;
      element.readOnly = (control.style & 0x800) !== 0;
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
      control.items.forEach((item, index) => {
        const option = document.createElement('option');
        option.value = String(index);
        option.textContent = item;
        element.append(option);
      });
      element.selectedIndex = control.selection;
      element.addEventListener('change', () => send(`select ${id} #${element.selectedIndex}`));
      if (control.role === 'combo') {
        // A drop-down list shows only its field; the template's height includes the list.
        control = { ...control, rect: [control.rect[0], control.rect[1], control.rect[2],
          Math.min(control.rect[3], control.rect[1] + 21)] };
      }
      break;
    }
    case 'updown': {
      element = document.createElement('div');
      element.classList.add('updown');
      for (const [direction, mark] of [['up', '▲'], ['down', '▼']]) {
        const arrow = document.createElement('button');
        arrow.type = 'button';
        arrow.textContent = mark;
        arrow.disabled = !enabled;
        arrow.dataset.direction = direction;
        arrow.tabIndex = -1;
        arrow.addEventListener('click', (event) => { event.preventDefault(); send(`spin ${id} ${direction}`); });
        element.append(arrow);
      }
      break;
    }
    case 'trackbar': {
      element = document.createElement('input');
      element.type = 'range';
      element.min = String(control.range[0]);
      element.max = String(control.range[1]);
      element.step = '1';
      element.value = String(control.pos);
      let sliding = false;
      let latest = null;
      // While the thumb is dragged the model follows (coalesced); the release sends the end.
      element.addEventListener('input', () => {
        latest = element.value;
        if (sliding) return;
        sliding = true;
        const flush = () => {
          const value = latest;
          latest = null;
          send(`slide ${id} ${value}`).then(() => {
            if (latest !== null) flush(); else sliding = false;
          });
        };
        flush();
      });
      element.addEventListener('pointerdown', () => { holdRender = true; });
      element.addEventListener('change', () => send(`slide ${id} ${element.value}`));
      break;
    }
    case 'custom': {
      element = document.createElement('div');
      element.classList.add('custom');
      if (enabled) forwardMouse(element);
      break;
    }
    default:
      return null;  // statics, group boxes, icons, frames: the model's picture shows them
  }
  element.classList.add('ctl');
  element.dataset.id = String(id);
  element.dataset.role = control.role;
  if ('disabled' in element && control.role !== 'custom') element.disabled = !enabled;
  if (control.focused) element.classList.add('model-focus');
  place(element, control.rect);
  return element;
}

function frameOffsets(win) {
  const width = win.rect[2] - win.rect[0];
  const height = win.rect[3] - win.rect[1];
  if (win.clientOrigin) return { border: win.clientOrigin[0], top: win.clientOrigin[1], width, height };
  const border = Math.max(Math.round((width - win.client[0]) / 2), 0);
  return { border, top: Math.max(height - win.client[1] - border, 0), width, height };
}

function renderWindow(win, isTop, origin) {
  const frame = frameOffsets(win);
  const element = document.createElement('div');
  element.className = 'window' + (isTop ? ' top' : ' below');
  element.dataset.kind = win.dump.kind;
  element.dataset.template = String(win.dump.template);
  element.style.left = (win.rect[0] - origin[0]) + 'px';
  element.style.top = (win.rect[1] - origin[1]) + 'px';
  element.style.width = frame.width + 'px';
  element.style.height = frame.height + 'px';
  const picture = pictures.get(win.handle);
  if (picture) element.style.backgroundImage = `url("${picture}")`;
  element.title = win.dump.caption;

  const client = document.createElement('div');
  client.className = 'client';
  client.style.left = frame.border + 'px';
  client.style.top = frame.top + 'px';
  client.style.width = win.client[0] + 'px';
  client.style.height = win.client[1] + 'px';
  element.append(client);
  if (!isTop) return element;

  if (win.dump.kind === 'filedialog') {
    client.append(renderChooser(win));
    return element;
  }
  chooser = null;
  // Whatever no HTML control covers (the tab strip, a self-drawn window) takes the mouse as the model's.
  forwardMouse(client);
  (win.dump.tabs || []).forEach((title, index) => {
    const rect = win.tabRects[index];
    if (!rect) return;
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.className = 'tab' + (index === win.dump.tab ? ' current' : '');
    tab.dataset.tab = String(index);
    caption(tab, title);
    place(tab, rect);
    tab.addEventListener('pointerdown', (event) => event.stopPropagation());
    tab.addEventListener('click', (event) => { event.preventDefault(); send(`tab ${index}`); });
    client.append(tab);
  });
  for (const control of win.dump.controls) {
    if (!control.visible) continue;
    const made = makeControl(control, client);
    if (!made) continue;
    if (control.role !== 'custom') made.addEventListener('pointerdown', (event) => event.stopPropagation());
    client.append(made);
  }
  return element;
}

// The file dialog as a simple chooser over the folders lumetra allows.
function renderChooser(win) {
  const saving = /save|保存/i.test(win.dump.caption);
  const nameControl = win.dump.controls.find((c) => c.role === 'edit');
  if (!chooser || chooser.handle !== win.handle) {
    chooser = { handle: win.handle, folder: win.folder || '', listing: null, name: nameControl ? nameControl.text : '' };
    loadFolder(chooser.folder);
  }
  const panel = document.createElement('div');
  panel.className = 'chooser';
  const places = document.createElement('div');
  places.className = 'places';
  places.append(texts.places);
  const listing = chooser.listing;
  for (const root of (listing && listing.roots) || []) {
    const go = document.createElement('button');
    go.type = 'button';
    go.textContent = root;
    go.title = root;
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
  for (const entry of (listing && listing.entries) || []) {
    const item = document.createElement('li');
    item.textContent = entry.name;
    item.className = entry.folder ? 'dir' : 'file';
    if (!entry.folder && entry.name === chooser.name) item.classList.add('picked');
    item.addEventListener('click', () => {
      if (entry.folder) loadFolder(listing.folder + '/' + entry.name);
      else { chooser.name = entry.name; render(false); }
    });
    item.addEventListener('dblclick', () => { if (!entry.folder) choose(entry.name); });
    list.append(item);
  }
  const nameRow = document.createElement('div');
  nameRow.className = 'row';
  const name = document.createElement('input');
  name.type = 'text';
  name.value = chooser.name;
  name.addEventListener('input', () => { chooser.name = name.value; });
  const ok = document.createElement('button');
  ok.type = 'button';
  ok.textContent = saving ? texts.save : texts.open;
  ok.addEventListener('click', () => choose(chooser.name));
  const cancel = document.createElement('button');
  cancel.type = 'button';
  cancel.textContent = texts.cancel;
  cancel.addEventListener('click', () => send(`click ${IDCANCEL}`));
  nameRow.append(texts.name, name, ok, cancel);
  panel.append(places, row, list, nameRow);
  return panel;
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
    render(false);
  });
}

function choose(name) {
  if (!chooser || !name) return;
  const path = name.startsWith('/') ? name : chooser.folder + '/' + name;
  enqueue(async () => {
    const response = await fetch('choose', { method: 'POST', body: path });
    const reply = await response.json();
    say(reply.error ? (response.status === 403 ? texts.outside : texts.refused + reply.error) : '');
    await refresh(false);
  });
}

function render(afterKey) {
  if (!state || ended || holdRender) return;
  const windows = state.windows;
  if (windows.length === 0) {
    desktop.replaceChildren();
    return;
  }
  const origin = [Math.min(...windows.map((w) => w.rect[0])) - MARGIN,
    Math.min(...windows.map((w) => w.rect[1])) - MARGIN];
  const top = windows[windows.length - 1];
  // Keep a text the person is still typing.
  const active = document.activeElement;
  const typing = active && active.dataset && active.dataset.dirty === 'true'
    ? { id: active.dataset.id, value: active.value } : null;
  const focusWasHere = !active || active === document.body || desktop.contains(active);
  const made = windows.map((win, index) => renderWindow(win, index === windows.length - 1, origin));
  desktop.replaceChildren(...made);
  // The browser's focus follows the model's: after a key that moved it, and
  // whenever drawing the page again took it away.
  if (!typing && (afterKey || focusWasHere)) {
    const focused = top.dump.controls.find((c) => c.focused && c.visible);
    const target = focused && desktop.querySelector(`.window.top [data-id="${focused.id}"]`);
    const focusable = target && (target.querySelector('input, button') || target);
    if (focusable && typeof focusable.focus === 'function') focusable.focus({ preventScroll: true });
  }
  if (typing) {
    const again = desktop.querySelector(`.window.top [data-id="${typing.id}"]`);
    if (again) {
      again.value = typing.value;
      again.dataset.dirty = 'true';
      again.focus({ preventScroll: true });
    }
  }
  const beeps = top.dump.beeps;
  if (lastBeeps !== null && beeps > lastBeeps) {
    const element = made[made.length - 1];
    element.classList.add('beep');
    element.addEventListener('animationend', () => element.classList.remove('beep'), { once: true });
    document.body.dataset.beeps = String(beeps);
  }
  lastBeeps = beeps;
  document.title = `${top.dump.caption} — ${texts.title}`;
}

document.addEventListener('keydown', onKey);
enqueue(() => refresh(false));
