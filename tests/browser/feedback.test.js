// What the page shows while the person works: the value and the preview
// follow a held slider thumb and a dragged curve point before the release,
// with one picture on its way at a time; a refused field keeps the beep and
// the focus, and the allowed range is said beside it.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useBrowser, act, settled, control, top } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

// Counts the pictures asked for and the most on their way at once.
function watchPictures(page) {
  const seen = { asked: 0, inFlight: 0, most: 0 };
  const isPicture = (request) => new URL(request.url()).pathname.endsWith('/picture.png');
  const done = (request) => {
    if (isPicture(request)) seen.inFlight--;
  };
  page.on('request', (request) => {
    if (!isPicture(request)) return;
    seen.asked++;
    seen.inFlight++;
    seen.most = Math.max(seen.most, seen.inFlight);
  });
  page.on('requestfinished', done);
  page.on('requestfailed', done);
  return seen;
}

const frame = (page) => page.evaluate(() => Number(document.body.dataset.frame));
// The number of the picture the top window shows.
const pictureOf = (page) => page.locator(`${top} .picture`).getAttribute('data-frame');

test('the value and the preview follow a held slider thumb and a dragged curve point, one picture at a time', async () => {
  const dir = stateDir('live');
  const { sheet, page, problems } = await openSheet(dir, []);
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1091)));  // Adjust
  const pictures = watchPictures(page);

  const slider = await page.locator(control(1148)).boundingBox();
  const y = slider.y + slider.height / 2;
  await page.mouse.move(slider.x + slider.width / 2, y);
  await page.mouse.down();
  let before = await pictureOf(page);
  for (const step of [1, 2, 3]) {
    await page.mouse.move(slider.x + slider.width / 2 + step * 12, y);
    await settled(page);
    const value = Number(await page.locator(control(1149)).inputValue());
    assert.ok(value > 0, `step ${step}: the field follows the held thumb (${value})`);
    const now = await pictureOf(page);
    assert.notEqual(now, before, `step ${step}: the preview is drawn again while the thumb is held`);
    before = now;
  }
  // A quick drag: the model follows it, without a picture for every move.
  const asked = pictures.asked;
  for (let step = 0; step < 40; step++) await page.mouse.move(slider.x + slider.width / 2 + 36 - step, y);
  await page.mouse.up();
  await settled(page);
  assert.ok(pictures.asked - asked < 40, `stale frames are left out: ${pictures.asked - asked} pictures for 40 moves`);
  assert.equal(pictures.most, 1, 'never more than one picture on its way');
  assert.equal(Number(await page.locator(control(1148)).inputValue()),
    Number(await page.locator(control(1149)).inputValue()), 'thumb and field agree after the release');

  await act(page, () => page.click(control(1076)));  // Fine adjust...
  await act(page, () => page.click(control(1013)));  // its Adjust
  const client = await page.locator(`${top} .client`).boundingBox();
  const at = (x, yy) => [client.x + x + 0.5, client.y + yy + 0.5];
  await page.mouse.move(...at(174, 173));
  await page.mouse.down();
  await settled(page);
  before = await pictureOf(page);
  for (const yy of [150, 130, 110]) {
    await page.mouse.move(...at(174, yy));
    await settled(page);
    assert.equal(await page.locator(`${top} [data-id="1028"]`).textContent(), String(46 + 255 - yy),
      'the Output read-out follows the held point');
    const now = await pictureOf(page);
    assert.notEqual(now, before, 'the graph and the strips are drawn again before the release');
    before = now;
  }
  await page.mouse.up();
  await settled(page);
  assert.equal(pictures.most, 1);
  await act(page, () => page.click(control(2)));
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  assert.deepEqual(problems, []);
  await page.close();
});

// The hint beside a field, once the page has drawn itself after a refusal.
async function hintBeside(page, id) {
  await page.waitForSelector('#hint.shown', { timeout: 2000 });
  const hint = await page.locator('#hint').boundingBox();
  const field = await page.locator(control(id)).boundingBox();
  assert.ok(hint.x >= field.x + field.width && hint.x <= field.x + field.width + 20, 'right beside the field');
  assert.ok(Math.abs(hint.y - field.y) <= 2, 'on its line');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.id), String(id), 'the focus stays on it');
  return page.locator('#hint').textContent();
}

test('a refused value keeps its beep and focus, and its allowed range is said beside it', async () => {
  const dir = stateDir('refused');
  const { sheet, page } = await openSheet(dir, []);
  const cases = [
    { page: '0', field: 1004, value: '0', range: 'Allowed: 1 to 240' },
    { page: '0', field: 1005, value: '900', range: 'Allowed: 25 to 400' },
    { page: '2', field: 1149, value: '300', range: 'Allowed: -128 to 128', before: 1091 },
  ];
  let beeps = 0;
  for (const c of cases) {
    await act(page, () => page.click(`${top} .tab[data-tab="${c.page}"]`));
    if (c.before) await act(page, () => page.click(control(c.before)));
    await act(page, () => page.fill(control(c.field), c.value));
    await act(page, () => page.press(control(c.field), 'Tab'));
    await act(page, () => page.click(`${top} .tab[data-tab="1"]`));
    beeps++;
    assert.equal(await page.evaluate(() => document.body.dataset.beeps), String(beeps), 'the beep');
    assert.equal(await hintBeside(page, c.field), c.range);
    // Put right, the hint goes.
    await act(page, () => page.fill(control(c.field), c.field === 1149 ? '10' : '100'));
    await act(page, () => page.press(control(c.field), 'Tab'));
    assert.equal(await page.locator('#hint').isVisible(), false);
  }
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  await page.close();

  // The port dialog's field has no range label: its own limits are said.
  const port = await openSheet(stateDir('refused-port'), [],
    { verb: ['ports', 'configure', 'LUMETRA(1:0:4)'], viewport: { width: 640, height: 400 } });
  await act(port.page, () => port.page.fill(control(1004), '40000'));
  await act(port.page, () => port.page.click(control(1)));
  assert.equal(await hintBeside(port.page, 1004), 'Allowed: 0 to 32000');
  await act(port.page, () => port.page.click(control(2)));
  await port.sheet.exited;
  await port.page.close();
});
