// What a screen reader gets of the sheets: every control's role and name as
// Chromium's accessibility tree has them, every control found by its label,
// the model's static texts in the page as text, ranges on sliders and spin
// buttons.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { useBrowser, act, settled, control, top } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

const INTERACTIVE = ['button', 'checkbox', 'radio', 'textbox', 'combobox', 'listbox', 'spinbutton', 'slider', 'tab'];
const LABELLED = ['textbox', 'combobox', 'slider', 'spinbutton', 'listbox'];

// The page's accessibility tree as Chromium builds it: [role, name, node] of
// every node a screen reader is given.
async function tree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored && n.role).map((n) => [n.role.value, n.name ? n.name.value : '', n]);
}

function property(node, name) {
  const found = (node.properties || []).find((p) => p.name === name);
  return found ? found.value.value : undefined;
}

const SHEET_BUTTONS = [['button', 'OK'], ['button', 'Cancel'], ['button', 'Apply'], ['button', 'Close'],
  ['tab', 'Paper'], ['tab', 'Options'], ['tab', 'Color Adjust']];
// A field inside a group box is named with the group's caption first; a
// person finds it by its own label, the text beside it.
const ROWS = (group, ranges) => ['R', 'G', 'B'].flatMap((c) =>
  [['slider', `${group} ${c} :`, ranges, `${c} :`], ['textbox', `${group} ${c} :`, null, `${c} :`],
    ['spinbutton', `${group} ${c} :`, ranges, `${c} :`]]);
const CUT = (part) => ['textbox', `Cut width (mm) ${part} :`, null, `${part} :`];

// Each page and dialog: how to get there, and what it must offer: role,
// name, [lowest, highest] of a slider or spin button, the label beside it
// when that is not the whole name.
const VIEWS = [
  {
    name: 'the Paper page', open: async () => {},
    dialog: 'VELDRAN LUMETRA-DX(SCSI)',
    controls: [['combobox', 'Paper Size :'], ['radio', 'Portrait'], ['radio', 'Landscape'],
      ['textbox', 'Copies :'], ['spinbutton', 'Copies :', [1, 240]], ['checkbox', 'Continuous print'],
      ['textbox', 'Scaling :'], ['spinbutton', 'Scaling :', [25, 400]], ['button', 'About...'], ...SHEET_BUTTONS],
    texts: ['Print pixels :', '1592x1112dots', 'Resolution :', '304ppi', 'Orientation :', '(1-240)', '(25-400)', '%'],
  },
  {
    name: 'the Options page', open: async (page) => act(page, () => page.click(`${top} .tab[data-tab="1"]`)),
    dialog: 'VELDRAN LUMETRA-DX(SCSI)',
    controls: [['combobox', 'Density :'], ['combobox', 'Sharpness :'], ['textbox', 'Coefficient :'],
      ['spinbutton', 'Coefficient :', [0, 31]], ['textbox', 'Offset :'], ['spinbutton', 'Offset :', [0, 15]],
      ['combobox', 'Printing mode :'], ['checkbox', 'Margin cut'], ['combobox', 'Multi cut :'], ['button', 'Defaults'],
      ...SHEET_BUTTONS],
    texts: ['Density :', 'Sharpness :', 'Coefficient :', 'Offset :', 'Printing mode :', 'Multi cut :'],
  },
  {
    name: 'the Custom cut dialog',
    open: async (page) => act(page, () => page.selectOption(control(1048), { label: 'Custom...' })),
    close: async (page) => act(page, () => page.click(control(2))),
    dialog: 'Custom cut',
    controls: [['radio', 'Divides 2 parts'], ['radio', 'Divides 3 parts'], ['radio', 'Divides 4 parts'],
      CUT('a'), CUT('b'), CUT('c'), CUT('d'), ['button', 'OK'], ['button', 'Cancel'], ['button', 'Close']],
    texts: ['Divides', 'Cut width (mm)', '(25.0- 64.0)', 'Paper   : ', 'M', 'Length  : ', '89.0 mm'],
  },
  {
    name: 'the Color Adjust page', open: async (page) => act(page, () => page.click(`${top} .tab[data-tab="2"]`)),
    dialog: 'VELDRAN LUMETRA-DX(SCSI)',
    controls: [['checkbox', 'Adjust'], ['checkbox', 'Gamma Same'], ...ROWS('Gamma', [-5, 5]),
      ['checkbox', 'Brightness Same'], ...ROWS('Brightness', [-128, 128]),
      ['checkbox', 'Contrast Same'], ...ROWS('Contrast', [-128, 128]),
      ['button', 'Fine adjust...'], ['button', 'Defaults'], ['button', 'Load...'], ['button', 'Save...'], ...SHEET_BUTTONS],
    texts: ['Gamma', 'Brightness', 'Contrast', 'R :', 'G :', 'B :', '-5', '+5', '-128', '+128'],
  },
  {
    name: 'the Fine Adjust dialog', open: async (page) => act(page, () => page.click(control(1076))),
    close: async (page) => act(page, () => page.click(control(2))),
    dialog: 'Fine Adjust',
    // Nothing in its template labels the channel list: it is named after the dialog.
    controls: [['checkbox', 'Adjust'], ['checkbox', 'Each color adj.'], ['combobox', 'Fine Adjust'],
      ['button', 'Defaults'], ['button', 'OK'], ['button', 'Cancel'], ['button', 'Close']],
    texts: ['Input :', 'Output :'],
  },
  {
    name: 'the About box',
    open: async (page) => {
      await act(page, () => page.click(`${top} .tab[data-tab="0"]`));
      await act(page, () => page.click(control(1003)));
    },
    close: async (page) => act(page, () => page.click(control(1))),
    dialog: 'About',
    controls: [['button', 'OK'], ['button', 'Close']],
    texts: ['lumaui.DLL        (1.0.0.1) ', 'Copyright (C) 2004 VELDRAN Co., Ltd.', 'All rights reserved.'],
  },
];

async function checkView(page, view) {
  const nodes = await tree(page);
  const dialogs = nodes.filter(([role]) => role === 'dialog' || role === 'alertdialog');
  assert.deepEqual(dialogs.map(([, name]) => name), [view.dialog], `${view.name}: only the top window is offered`);
  const offered = nodes.filter(([role]) => INTERACTIVE.includes(role));
  // Every control a screen reader meets has a name, and is one the model has.
  for (const [role, name] of offered) {
    assert.notEqual(name.trim(), '', `${view.name}: a ${role} without a name`);
    assert.ok(view.controls.some(([r, n]) => r === role && n === name), `${view.name}: unexpected ${role} "${name}"`);
  }
  for (const [role, name, range, label] of view.controls) {
    const found = offered.filter(([r, n]) => r === role && n === name);
    assert.equal(found.length, 1, `${view.name}: ${role} "${name}" found ${found.length} times`);
    if (range) {
      assert.equal(property(found[0][2], 'valuemin'), range[0], `${view.name}: ${role} "${name}" lowest`);
      assert.equal(property(found[0][2], 'valuemax'), range[1], `${view.name}: ${role} "${name}" highest`);
    }
    // Found by its label as a person would look for it.
    const located = LABELLED.includes(role)
      ? page.getByLabel(label || name, { exact: true }).and(page.getByRole(role, { name, exact: true }))
      : page.getByRole(role, { name, exact: true });
    assert.equal(await located.count(), 1, `${view.name}: ${role} "${name}" not found by its label`);
  }
  const texts = nodes.filter(([role]) => role === 'StaticText').map(([, name]) => name);
  for (const text of view.texts) assert.ok(texts.includes(text), `${view.name}: the text "${text}" is not on the page`);
}

test('every control of every page and dialog has its role and name, and is found by its label', async () => {
  const dir = stateDir('access');
  const { sheet, page, problems } = await openSheet(dir, []);
  for (const view of VIEWS) {
    await view.open(page);
    await checkView(page, view);
    if (view.close) await view.close(page);
  }
  // The tab of the page shown is the selected one.
  const tabs = (await tree(page)).filter(([role]) => role === 'tab');
  assert.deepEqual(tabs.map(([, name, node]) => [name, property(node, 'selected')]),
    [['Paper', true], ['Options', false], ['Color Adjust', false]]);
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a message box is an alert with its text; the file chooser and the port dialog are named too', async () => {
  const dir = stateDir('access-box');
  const home = path.join(dir, 'home');
  fs.mkdirSync(home, { recursive: true });
  fs.writeFileSync(path.join(home, 'broken.lca'), 'x');
  const { sheet, page } = await openSheet(dir, [], { home });
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1091)));
  await act(page, () => page.click(control(1078)));  // Load...
  await page.waitForSelector(`${top} .chooser li.file`);
  await settled(page);
  let nodes = await tree(page);
  for (const [role, name] of [['listbox', 'Files'], ['textbox', 'File name:'], ['button', 'Open'], ['button', 'Cancel'],
    ['button', 'Up'], ['option', 'broken.lca']])
    assert.ok(nodes.some(([r, n]) => r === role && n === name), `the chooser has no ${role} "${name}"`);
  assert.equal(await page.getByLabel('File name:', { exact: true }).count(), 1);
  await act(page, () => page.dblclick(`${top} .chooser li.file:has-text("broken.lca")`));
  await page.waitForSelector(`${top}[data-kind="messagebox"]`);
  nodes = await tree(page);
  const alerts = nodes.filter(([role]) => role === 'alertdialog');
  assert.equal(alerts.length, 1);
  assert.match(alerts[0][2].description ? alerts[0][2].description.value : '', /\S/, 'the box is described by its text');
  assert.ok(nodes.some(([role, name]) => role === 'button' && name === 'OK'));
  await act(page, () => page.click(control(1)));
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  await page.close();

  const port = 'LUMETRA(1:0:4)';
  const portDir = stateDir('access-port');
  const dialog = await openSheet(portDir, [], { verb: ['ports', 'configure', port] });
  nodes = await tree(dialog.page);
  for (const [role, name] of [['checkbox', 'Timeout Setting'], ['textbox', 'Transmission Retry'], ['button', 'OK'],
    ['button', 'Cancel']])
    assert.ok(nodes.some(([r, n]) => r === role && n === name), `the port dialog has no ${role} "${name}"`);
  assert.equal(await dialog.page.getByLabel('Transmission Retry', { exact: true }).count(), 1);
  assert.ok(nodes.some(([role, name]) => role === 'StaticText' && name === 'sec'));
  await act(dialog.page, () => dialog.page.click(control(2)));
  await dialog.sheet.exited;
  await dialog.page.close();
});

test('in Japanese every control has a name of its own too', async () => {
  const dir = stateDir('access-ja');
  const { sheet, page } = await openSheet(dir, ['--lang', 'ja']);
  for (const tab of ['0', '1', '2']) {
    await act(page, () => page.click(`${top} .tab[data-tab="${tab}"]`));
    const offered = (await tree(page)).filter(([role]) => INTERACTIVE.includes(role));
    for (const [role, name] of offered) assert.notEqual(name.trim(), '', `tab ${tab}: a ${role} without a name`);
    assert.ok(offered.some(([role, name]) => role === 'tab' && name === '用紙'), 'the tabs in Japanese');
  }
  assert.equal(await page.getByLabel('部数(C) :', { exact: true }).count(), 0, 'not on this page');
  await act(page, () => page.click(`${top} .tab[data-tab="0"]`));
  assert.equal(await page.getByLabel('部数(C) :', { exact: true }).and(page.getByRole('textbox')).count(), 1);
  await act(page, () => page.click(control(2)));
  await sheet.exited;
  await page.close();
});
