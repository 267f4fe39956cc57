// The sheet with the keyboard alone, as a person who uses no mouse: every
// page visited and a value changed on each, every dialog opened and closed
// with the focus where it belongs, and OK; the record is the one the same
// changes give through --script.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { runScript } = require('./lumetra.js');
const { useBrowser, act, templateOnTop, top } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

// The model's focus and the browser's are on the same control; its id.
async function focusIs(page, id, what) {
  const model = await page.locator(`${top} .model-focus`).getAttribute('data-id');
  const browser = await page.evaluate(() => document.activeElement.closest('[data-id]')?.dataset.id);
  assert.equal(model, String(id), `${what}: the model's focus`);
  assert.equal(browser, String(id), `${what}: the browser's focus`);
}

test('keyboard only: three pages, a change on each, every dialog opened and closed, OK', async () => {
  const dir = stateDir('keyboard');
  const out = path.join(dir, 'keyboard.rec');
  const { sheet, page, problems } = await openSheet(dir, ['-o', out]);
  const press = (key) => act(page, () => page.keyboard.press(key));

  // The Paper page: its first control has the focus.
  assert.equal(await templateOnTop(page), 110);
  await focusIs(page, 1000, 'the sheet opens');
  await press('Tab');
  await focusIs(page, 1001, 'Tab into the orientation');
  await press('ArrowRight');
  await focusIs(page, 1002, 'the arrow walks the group');
  assert.equal(await page.locator(`${top} [data-id="1002"] input`).isChecked(), true, 'and chooses Landscape');
  await press('Tab');
  await focusIs(page, 1004, 'Tab into Copies');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd,
    document.activeElement.value.length]), [0, 1, 1], 'its whole text selected');
  await page.keyboard.type('3');
  await press('Tab');
  await focusIs(page, 1090, 'Tab on from Copies');
  assert.equal(await page.locator(`${top} [data-id="1004"]`).inputValue(), '3', 'typing replaced the text');

  // The About box: opened by its mnemonic, focused on OK, closed by Escape.
  await press('Alt+B');
  assert.equal(await templateOnTop(page), 100);
  await focusIs(page, 1, 'About opens');
  await press('Escape');
  assert.equal(await templateOnTop(page), 110);
  await focusIs(page, 1003, 'back on About... after it closes');

  // The Options page: Custom cut from the Multi cut list.
  await press('Control+Tab');
  assert.equal(await templateOnTop(page), 120);
  await focusIs(page, 1006, 'Ctrl+Tab to the Options page');
  await press('Alt+C');
  await focusIs(page, 1048, 'the mnemonic of Multi cut');
  await press('ArrowDown');  // "Custom..."
  assert.equal(await templateOnTop(page), 114);
  await focusIs(page, 1008, 'Custom cut opens');
  await press('Tab');
  await focusIs(page, 1011, 'Tab into the first width');
  await page.keyboard.type('50.0');
  await press('Enter');
  assert.equal(await templateOnTop(page), 120, 'Enter is OK');
  await focusIs(page, 1048, 'back on Multi cut after it closes');

  // The Color Adjust page: a slider moved, Fine Adjust and Save opened and closed.
  await press('Control+Tab');
  assert.equal(await templateOnTop(page), 127);
  await press('Alt+J');
  await focusIs(page, 1091, 'Adjust by its mnemonic');
  await press('Tab');
  await press('Tab');
  await focusIs(page, 1151, 'Tab to the Gamma R slider');
  await press('ArrowRight');
  assert.equal(await page.locator(`${top} [data-id="1152"]`).inputValue(), '1', 'the slider moved a step');
  await press('Alt+F');
  assert.equal(await templateOnTop(page), 125);
  await focusIs(page, 1013, 'Fine Adjust opens');
  await press('Escape');
  assert.equal(await templateOnTop(page), 127);
  await focusIs(page, 1076, 'back on Fine adjust... after it closes');
  await press('Alt+S');
  await page.waitForSelector(`${top}[data-kind="filedialog"] .chooser li`);
  assert.equal(await page.evaluate(() => document.activeElement.closest('.chooser') !== null &&
    document.activeElement.tagName), 'INPUT', 'the chooser opens on its name');
  await press('Escape');
  assert.equal(await templateOnTop(page), 127);
  await focusIs(page, 1079, 'back on Save... after it closes');

  // OK: Enter anywhere but on another push button (Save... has the focus:
  // Ctrl+Tab moves on to the Paper page's first control).
  await press('Control+Tab');
  assert.equal(await templateOnTop(page), 110);
  await focusIs(page, 1000, 'Ctrl+Tab past the last page');
  await page.keyboard.press('Enter');
  assert.equal(await sheet.exited, 0, sheet.output());
  assert.deepEqual(problems, []);

  // The same changes as a script says them; the Custom cut dialog closed by
  // Enter in its field as here (a click on OK leaves the field first).
  const scripted = runScript(dir, ['click 1002', 'type 1004 3', 'tab 1', 'select 1048 Custom...', 'type 1011 50.0',
    'key Enter', 'tab 2', 'click 1091', 'slide 1151 1', 'ok'], ['-o', path.join(dir, 'script.rec')]);
  assert.equal(scripted.status, 0, scripted.stderr);
  assert.ok(fs.readFileSync(out).equals(fs.readFileSync(path.join(dir, 'script.rec'))),
    'the keyboard and the script store the same bytes');
  await page.close();
});
