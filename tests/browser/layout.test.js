// The sheet in windows of every size: scaled down to fit a narrow one with
// the model's own coordinates for input, in the middle of a wide one; the
// caption's close button is Cancel.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { showRecord } = require('./lumetra.js');
const { useBrowser, act, control, top, templateOnTop } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

async function box(page, selector) {
  return page.locator(selector).boundingBox();
}

test('in a 360 x 640 window the whole sheet fits, and clicks and drags still reach the right places', async () => {
  const dir = stateDir('narrow');
  const { sheet, page, problems } = await openSheet(dir, ['-o', path.join(dir, 'narrow.rec')],
    { viewport: { width: 360, height: 640 } });
  const scale = Number(await page.evaluate(() => document.body.dataset.scale));
  assert.ok(scale < 1, `scaled down: ${scale}`);
  for (const id of [1003, 1, 2, 12321, 1002]) {
    const b = await box(page, control(id));
    assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= 360 && b.y + b.height <= 640,
      `control ${id} lies outside the window: ${JSON.stringify(b)}`);
  }
  await act(page, () => page.click(control(1002)));  // Landscape
  assert.equal(await page.locator(`${control(1002)} input`).isChecked(), true);
  // A press in the curve graph lands on the model's pixel under the pointer:
  // the graph's field starts at client pixel (46, 46), so (46 + 100, 46 + 255 - 60)
  // is input 100, output 60.
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1076)));
  await act(page, () => page.click(control(1013)));  // Adjust
  const client = await box(page, `${top} .client`);
  const at = (x, y) => [client.x + (x + 0.5) * scale, client.y + (y + 0.5) * scale];
  await page.mouse.move(...at(146, 241));
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => document.body.dataset.busy === 'false');
  assert.equal(await page.locator(`${top} [data-id="1029"]`).textContent(), '100', 'input');
  assert.equal(await page.locator(`${top} [data-id="1028"]`).textContent(), '60', 'output');
  await act(page, () => page.click(control(1)));
  await act(page, () => page.click(control(1)));
  assert.equal(await sheet.exited, 0, sheet.output());
  assert.match(showRecord(dir, path.join(dir, 'narrow.rec')), /dmOrientation\s+2\s+\(landscape\)/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('in a 1280 x 800 window the sheet is in the middle, at its own size', async () => {
  const dir = stateDir('wide');
  const { sheet, page } = await openSheet(dir, [], { viewport: { width: 1280, height: 800 } });
  assert.equal(await page.evaluate(() => document.body.dataset.scale), '1');
  const b = await box(page, top);
  assert.ok(Math.abs(b.x - (1280 - b.x - b.width)) <= 2, `centred across: ${JSON.stringify(b)}`);
  assert.ok(Math.abs(b.y - (800 - b.y - b.height)) <= 2, `centred down: ${JSON.stringify(b)}`);
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  await page.close();
});

test('the close button of a caption is Cancel: it closes a dialog, and the sheet without storing', async () => {
  const dir = stateDir('close');
  const { sheet, page } = await openSheet(dir, []);
  await act(page, () => page.click(control(1003)));  // About...
  assert.equal(await templateOnTop(page), 100);
  await act(page, () => page.click(`${top} .close`));
  assert.equal(await templateOnTop(page), 110, 'the About box closed');
  await act(page, () => page.click(control(1002)));
  await page.click(`${top} .close`);
  assert.equal(await sheet.exited, 2, 'cancelled');
  await page.waitForFunction(() => document.body.dataset.ended === 'cancelled');
  await page.close();
});
