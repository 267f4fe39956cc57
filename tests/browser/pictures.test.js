// Every page and dialog in the browser, in English and Japanese: no text of
// the page's controls cut off by its box, no two controls over each other;
// with LUMETRA_SHOTS=docs/images the README's pictures are made from them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { useBrowser, act, settled, shot, control, top } = require('./sheet_page.js');

const { stateDir, openSheet } = useBrowser();

// What the page lays over the model's picture in the top window: texts that
// do not fit their box, and boxes of controls that lie over each other.
async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const win = document.querySelector('.window.top');
    const boxes = [...win.querySelectorAll('.ctl, .tab, .chooser button, .chooser input')]
      .filter((e) => !e.classList.contains('text') && e.offsetParent !== null);
    for (const e of boxes) {
      if (e.tagName === 'SELECT' || e.tagName === 'INPUT' && e.type === 'range' || e.classList.contains('custom')) continue;
      if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1)
        faults.push(`cut off: ${e.dataset.id || e.textContent} (${e.scrollWidth}x${e.scrollHeight} in ${e.clientWidth}x${e.clientHeight})`);
    }
    const rect = (e) => e.getBoundingClientRect();
    // An up-down is drawn over the edge of its field, as the platform draws it.
    // The current tab is drawn larger, over its neighbours' edges.
    const pairs = (a, b) => a.dataset.role === 'updown' || b.dataset.role === 'updown' ||
      a.classList.contains('tab') && b.classList.contains('tab');
    for (let i = 0; i < boxes.length; i++)
      for (let j = i + 1; j < boxes.length; j++) {
        const a = rect(boxes[i]);
        const b = rect(boxes[j]);
        if (pairs(boxes[i], boxes[j]) || boxes[i].contains(boxes[j]) || boxes[j].contains(boxes[i])) continue;
        if (a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1)
          faults.push(`over each other: ${boxes[i].dataset.id || boxes[i].textContent} and ${boxes[j].dataset.id || boxes[j].textContent}`);
      }
    return faults;
  });
}

async function look(page, name, lang) {
  await settled(page);
  const faults = await layoutFaults(page);
  if (process.env.COLLECT) console.log(name, lang, JSON.stringify(faults)); else assert.deepEqual(faults, [], `${name} (${lang})`);
  await shot(page, `browser-${name}${lang === 'ja' ? '-ja' : ''}.png`);
}

for (const lang of ['en', 'ja']) {
  test(`every page and dialog in ${lang === 'en' ? 'English' : 'Japanese'}, laid out without a fault`, async () => {
    const dir = stateDir(`pictures-${lang}`);
    const home = path.join(dir, 'home');
    fs.mkdirSync(home, { recursive: true });
    fs.writeFileSync(path.join(home, 'broken.lca'), 'x');
    const { sheet, page, problems } = await openSheet(dir, ['--lang', lang], { home });
    await look(page, 'paper-page', lang);
    await act(page, () => page.click(control(1003)));
    await look(page, 'about', lang);
    await act(page, () => page.click(control(1)));
    await act(page, () => page.click(`${top} .tab[data-tab="1"]`));
    await look(page, 'options-page', lang);
    await act(page, () => page.selectOption(control(1048), { index: 1 }));  // Custom...
    await look(page, 'custom-cut', lang);
    await act(page, () => page.click(control(2)));
    await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
    await act(page, () => page.click(control(1091)));
    await act(page, () => page.fill(control(1149), '40'));
    await act(page, () => page.press(control(1149), 'Tab'));
    await look(page, 'color-adjust', lang);
    await act(page, () => page.click(control(1076)));
    await act(page, () => page.click(control(1013)));
    const client = await page.locator(`${top} .client`).boundingBox();
    await act(page, () => page.mouse.click(client.x + 46 + 128.5, client.y + 46 + 255 - 170.5));
    await look(page, 'fine-adjust', lang);
    await act(page, () => page.click(control(2)));
    await act(page, () => page.click(control(1079)));
    await page.waitForSelector(`${top}[data-kind="filedialog"] .chooser li`);
    await look(page, 'file-chooser', lang);
    await act(page, () => page.dblclick(`${top} .chooser li.file`));  // Save over broken.lca: asked first
    await page.waitForSelector(`${top}[data-kind="messagebox"]`);
    await look(page, 'message-box', lang);
    await act(page, () => page.click(control(7)));  // No: the chooser again
    await act(page, () => page.keyboard.press('Escape'));
    await act(page, () => page.click(control(2)));
    assert.equal(await sheet.exited, 2);
    assert.deepEqual(problems, []);
    await page.close();

    const configure = await openSheet(stateDir(`pictures-port-${lang}`), [],
      { verb: ['--lang', lang, 'ports', 'configure', 'LUMETRA(1:0:4)'], viewport: { width: 640, height: 400 } });
    await look(configure.page, 'port-dialog', lang);
    await act(configure.page, () => configure.page.click(control(2)));
    await configure.sheet.exited;
    await configure.page.close();
  });
}
