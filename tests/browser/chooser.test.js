// The file chooser worked from the keyboard: Enter chooses or opens a
// folder, Escape cancels, arrows move in the list, Save without a name says
// so; and the model's own file dialog, which lists the program's working
// folder, is never shown, not even behind the overwrite prompt.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { useBrowser, act, settled, control, top, templateOnTop } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

async function openChooser(page, button) {
  await act(page, () => page.click(control(button)));
  await page.waitForSelector(`${top}[data-kind="filedialog"] .chooser li`);
  await settled(page);
}

const focusedIn = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return a ? { tag: a.tagName, name: a.dataset.name || '', cls: a.className } : null;
});

// The pixels of a window's picture inside its client area, as how many colours.
const clientColours = (page, selector) => page.evaluate((which) => {
  const win = document.querySelector(which);
  const picture = win.querySelector('.picture');
  const client = win.querySelector('.client');
  const { data } = picture.getContext('2d').getImageData(client.offsetLeft, client.offsetTop, client.offsetWidth,
    client.offsetHeight);
  const colours = new Set();
  for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  return colours.size;
}, selector);

test('the chooser is worked by keys, and the model\'s own listing never shows', async () => {
  const dir = stateDir('chooser');
  const home = path.join(dir, 'home');
  fs.mkdirSync(path.join(home, 'curves'), { recursive: true });
  const { sheet, page, problems } = await openSheet(dir, [], { home });
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1091)));  // Adjust

  // Save with no name: said so, and the chooser stays.
  await openChooser(page, 1079);
  assert.deepEqual(await focusedIn(page), { tag: 'INPUT', name: '', cls: '' }, 'the name field has the focus');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#notice').textContent(), 'Type a file name first.');
  assert.equal(await page.locator(top).getAttribute('data-kind'), 'filedialog');
  // Escape cancels.
  await act(page, () => page.keyboard.press('Escape'));
  assert.equal(await templateOnTop(page), 127, 'back on the Color Adjust page');

  // A name and Enter saves.
  await openChooser(page, 1079);
  await page.keyboard.type('first');
  await act(page, () => page.keyboard.press('Enter'));
  assert.equal(await templateOnTop(page), 127);
  assert.ok(fs.existsSync(path.join(home, 'first.LCA')), fs.readdirSync(home).join());

  // Into the list with Shift+Tab, down to the file, Enter: the overwrite prompt.
  await openChooser(page, 1079);
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await focusedIn(page), { tag: 'LI', name: 'curves', cls: 'dir' });
  await page.keyboard.press('ArrowDown');
  assert.equal((await focusedIn(page)).name, 'first.LCA');
  assert.equal(await page.locator(`${top} .chooser input`).inputValue(), 'first.LCA', 'the file is picked');
  await act(page, () => page.keyboard.press('Enter'));
  await page.waitForSelector(`${top}[data-kind="messagebox"]`);
  // Below the prompt the page's chooser, greyed, not the model's dialog.
  const below = '.window.below[data-kind="filedialog"]';
  assert.equal(await page.locator(`${below} .chooser`).count(), 1);
  assert.equal(await clientColours(page, below), 1, 'the model\'s listing is not in the picture');
  const words = await page.evaluate(() => document.body.innerText);
  for (const name of ['node_modules', 'sheet.test.js', 'package.json'])
    assert.ok(!words.includes(name), `the working folder's ${name} shows`);
  // No: the chooser again, its name field focused; Enter asks again, and Yes replaces it.
  await act(page, () => page.keyboard.press('Tab'));
  await act(page, () => page.keyboard.press('Enter'));
  assert.equal(await page.locator(top).getAttribute('data-kind'), 'filedialog');
  assert.deepEqual(await focusedIn(page), { tag: 'INPUT', name: '', cls: '' });
  await act(page, () => page.keyboard.press('Enter'));
  await page.waitForSelector(`${top}[data-kind="messagebox"]`);
  await act(page, () => page.keyboard.press('Enter'));
  assert.equal(await templateOnTop(page), 127);

  // Load: Enter on a folder opens it, Enter on a file loads it.
  fs.copyFileSync(path.join(home, 'first.LCA'), path.join(home, 'curves', 'kept.lca'));
  await openChooser(page, 1078);
  await page.keyboard.press('Shift+Tab');
  await act(page, () => page.keyboard.press('Enter'));
  assert.match(await page.locator(`${top} .chooser .folder`).textContent(), /\/curves$/);
  assert.deepEqual(await focusedIn(page), { tag: 'LI', name: 'kept.lca', cls: 'file' });
  await act(page, () => page.keyboard.press('Enter'));
  assert.equal(await templateOnTop(page), 127, 'loaded, the page is back');
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the picture of a file dialog on top has nothing of the model\'s folder in it', async () => {
  const dir = stateDir('chooser-picture');
  const { sheet, page, address } = await openSheet(dir, []);
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1091)));
  await openChooser(page, 1078);
  assert.equal(await clientColours(page, top), 1);
  const state = await (await fetch(address + 'state')).json();
  assert.equal(state.windows.at(-1).dump.kind, 'filedialog');
  await act(page, () => page.keyboard.press('Escape'));
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  await page.close();
});
