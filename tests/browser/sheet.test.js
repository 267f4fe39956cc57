// `lumetra properties` in a real browser: Debian's chromium, headless, driven
// as a person would drive the page; what OK stores is checked against the
// same case given as a script.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { startSheet, runScript, dumps, showRecord, lumetra } = require('./lumetra.js');
const { useBrowser, settled, act, templateOnTop, top, control } = require('./sheet_page.js');

const { stateDir, openSheet, track } = useBrowser();

// The same case, step by step: what the person does in the page, and the
// script line that does it.
const CASE = [
  ['select 1000 W', (p) => p.selectOption(control(1000), { label: 'W' })],
  ['click 1002', (p) => p.click(control(1002))],
  ['type 1004 3', (p) => p.fill(control(1004), '3')],
  ['key Tab', (p) => p.press(control(1004), 'Tab')],
  ['spin 1008 up', (p) => p.click(`${control(1008)} button[data-direction="up"]`)],
  ['tab 1', (p) => p.click(`${top} .tab[data-tab="1"]`)],
  ['select 1000 User definition', (p) => p.selectOption(control(1000), { label: 'User definition' })],
  ['type 1081 12', (p) => p.fill(control(1081), '12')],
  ['key Tab', (p) => p.press(control(1081), 'Tab')],
  ['select 1048 Custom...', (p) => p.selectOption(control(1048), { label: 'Custom...' })],
  ['type 1011 50.0', (p) => p.fill(control(1011), '50.0')],
  ['key Tab', (p) => p.press(control(1011), 'Tab')],
  ['ok', (p) => p.click(control(1))],  // the Custom cut dialog's OK
  ['ok', (p) => p.click(control(1))],  // the sheet's OK
];

test('changes made in the browser and confirmed with OK are the record the same script stores, byte for byte', async () => {
  const dir = stateDir('case');
  const { sheet, page, problems } = await openSheet(dir, ['-o', path.join(dir, 'browser.rec')]);
  assert.equal(await templateOnTop(page), 110, 'the Paper page first');
  for (const [index, [line, doing]] of CASE.entries()) {
    await act(page, () => doing(page));
    if (line === 'tab 1') {
      assert.equal(await templateOnTop(page), 120, 'the Options page after its tab');
    }
    if (line === 'type 1004 3') continue;  // not yet handed over: Tab does that
    if (index + 1 < CASE.length && CASE[index + 1][0] === 'type 1011 50.0') {
      // The Custom cut dialog opened on top of the sheet, which waits below it.
      assert.equal(await templateOnTop(page), 114);
      assert.equal(await page.locator('.window.below[data-kind="sheet"]').count(), 1);
    }
  }
  assert.equal(await sheet.exited, 0, sheet.output());
  await page.waitForFunction(() => document.body.dataset.ended === 'written');
  assert.equal(await page.locator('#ending').textContent(), `Saved as the settings record ${path.join(dir, 'browser.rec')}`);
  assert.deepEqual(problems, []);

  const scripted = runScript(dir, CASE.map(([line]) => line), ['-o', path.join(dir, 'script.rec')]);
  assert.equal(scripted.status, 0, scripted.stderr);
  const fromBrowser = fs.readFileSync(path.join(dir, 'browser.rec'));
  const fromScript = fs.readFileSync(path.join(dir, 'script.rec'));
  assert.equal(fromBrowser.length, 2368);
  assert.ok(fromBrowser.equals(fromScript), 'the browser and the script store the same bytes');

  const fields = showRecord(dir, path.join(dir, 'browser.rec'));
  assert.match(fields, /dmOrientation\s+2\s+\(landscape\)/);
  assert.match(fields, /dmPaperSize\s+\d+\s+\(W\)/);
  assert.match(fields, /dmCopies\s+3\b/);
  assert.match(fields, /dmScale\s+101\b/);
  await page.close();
});

test('OK in the browser stores the printing preferences the next sheet starts from, and lumetra print prints with them', async () => {
  const dir = stateDir('store');
  const { sheet, page } = await openSheet(dir, []);
  await act(page, () => page.selectOption(control(1000), { label: 'L' }));
  await act(page, () => page.fill(control(1004), '7'));
  await act(page, () => page.press(control(1004), 'Tab'));
  assert.equal(await page.locator(control(12321)).isEnabled(), true, 'Apply lights up after a change');
  await act(page, () => page.click(control(1)));
  assert.equal(await sheet.exited, 0, sheet.output());
  await page.waitForFunction(() => document.body.dataset.ended === 'stored');
  assert.match(await page.locator('#ending').textContent(), /^Saved as the printing preferences of /);

  const next = runScript(dir, ['dump', 'cancel']);
  assert.equal(next.status, 2, next.stderr);
  const [paper] = dumps(next);
  const byId = (id) => paper.controls.find((c) => c.id === id);
  assert.equal(byId(1000).text, 'L');
  assert.equal(byId(1004).text, '7');
  // And lumetra print prints with them.
  const printed = lumetra(dir, ['print', path.join(__dirname, '..', '..', 'samples', 'photo.jpg')]);
  assert.equal(printed.status, 0, printed.stderr);
  assert.match(printed.stdout, /x 7 copies/);
  await page.close();
});

test('the page shows what the model says: a refused page change beeps, keeps the page and the focus moves by the model', async () => {
  const dir = stateDir('beep');
  const { sheet, page } = await openSheet(dir, []);
  await act(page, () => page.fill(control(1004), '0'));
  await act(page, () => page.press(control(1004), 'Tab'));
  await act(page, () => page.click(`${top} .tab[data-tab="1"]`));
  assert.equal(await page.evaluate(() => document.body.dataset.beeps), '1', 'the beep reached the page');
  assert.equal(await templateOnTop(page), 110, 'the page with a wrong value refuses to be left');
  assert.equal(await page.locator(`${top} .tab.current`).getAttribute('data-tab'), '0');
  // Tab moved the model's focus from Copies to its neighbour; the browser's focus went along.
  const modelFocus = await page.locator(`${top} .model-focus`).getAttribute('data-id');
  assert.equal(await page.evaluate(() => document.activeElement.closest('[data-id]')?.dataset.id), modelFocus);
  // Disabled in the model, disabled in the page.
  await act(page, () => page.click(`${top} .tab[data-tab="0"]`));
  await act(page, () => page.fill(control(1004), '2'));
  await act(page, () => page.press(control(1004), 'Tab'));
  await act(page, () => page.click(`${top} .tab[data-tab="1"]`));
  assert.equal(await templateOnTop(page), 120);
  assert.equal(await page.locator(control(1081)).isDisabled(), true, 'Coefficient waits for User definition');
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2, 'Cancel');
  await page.close();
});

test('without the token every request is refused, and nothing but loopback reaches the server', async () => {
  const dir = stateDir('token');
  // --port takes the port given: one free now.
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const sheet = track(startSheet(dir, ['--port', String(port)]));
  const address = await sheet.address;
  const origin = `http://127.0.0.1:${port}`;
  assert.ok(address.startsWith(origin + '/'), address);
  const token = address.slice(origin.length + 1, -1);
  for (const bad of ['/', '/state', '/app.js', `/${'0'.repeat(32)}/`, `/${'0'.repeat(32)}/state`, `/${token}`,
    `/${token.slice(0, 31)}/state`, `/x${token}/state`]) {
    const response = await fetch(origin + bad);
    assert.equal(response.status, 403, bad);
  }
  const post = await fetch(origin + '/action', { method: 'POST', body: 'ok' });
  assert.equal(post.status, 403);
  // Every address of this machine but loopback is closed to the server's port.
  const others = Object.values(os.networkInterfaces()).flat()
    .filter((a) => !a.internal && (a.family === 'IPv4' || a.family === 4 || a.family === 'IPv6' || a.family === 6));
  for (const other of others) {
    const reached = await new Promise((resolve) => {
      const socket = net.connect({ host: other.address, port, timeout: 2000 });
      socket.on('connect', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
      socket.on('timeout', () => { socket.destroy(); resolve(false); });
    });
    assert.equal(reached, false, `reached on ${other.address}`);
  }
  const hex = port.toString(16).toUpperCase().padStart(4, '0');
  const listening = fs.readFileSync('/proc/net/tcp', 'utf8').split('\n')
    .map((line) => line.trim().split(/\s+/)).filter((f) => f[3] === '0A' && f[1] && f[1].endsWith(':' + hex));
  assert.deepEqual(listening.map((f) => f[1]), ['0100007F:' + hex], 'listening on 127.0.0.1 only');
  const cancel = await fetch(address + 'action', { method: 'POST', body: 'cancel' });
  assert.equal(cancel.status, 200);
  assert.equal(await sheet.exited, 2);
});

test('the sheet in Japanese', async () => {
  const dir = stateDir('ja');
  const { sheet, page } = await openSheet(dir, ['--lang', 'ja']);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
  const tabs = await page.locator(`${top} .tab`).allTextContents();
  assert.equal(tabs.length, 3, "Paper, Options, Color Adjust");
  assert.ok(tabs.every((t) => /[\u3040-\u30ff\u4e00-\u9fff]/.test(t)), `Japanese tab titles: ${tabs}`);
  await act(page, () => page.press(control(1004), 'Escape'));
  assert.equal(await sheet.exited, 2, 'Escape cancels the sheet');
  await page.waitForFunction(() => document.body.dataset.ended === 'cancelled');
  assert.equal(await page.locator('#ending').textContent(), 'キャンセルしました — 何も変更されていません');
  await page.close();
});

// Drags with the real mouse: the slider's thumb, and a point of the curve
// graph that the Fine Adjust dialog draws itself.
test('a slider and a point of the curve dragged in the browser reach the record, as the same lines do from a script', async () => {
  const dir = stateDir('colour');
  const { sheet, page, problems } = await openSheet(dir, ['-o', path.join(dir, 'browser.rec')]);
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  assert.equal(await templateOnTop(page), 127, 'the Color Adjust page');
  await act(page, () => page.click(control(1091)));  // Adjust
  assert.equal(await page.locator(control(1148)).isEnabled(), true, 'the sliders follow Adjust');

  // Brightness R: from the middle of the slider 30 pixels to the right.
  const slider = await page.locator(control(1148)).boundingBox();
  const middle = { x: slider.x + slider.width / 2, y: slider.y + slider.height / 2 };
  await page.mouse.move(middle.x, middle.y);
  await page.mouse.down();
  for (let step = 1; step <= 6; step++) await page.mouse.move(middle.x + step * 5, middle.y);
  await page.mouse.up();
  await settled(page);
  const brightness = Number(await page.locator(control(1149)).inputValue());
  assert.ok(brightness > 0, `the edit beside the slider follows it: ${brightness}`);
  assert.equal(Number(await page.locator(control(1148)).inputValue()), brightness);

  await act(page, () => page.click(control(1076)));  // Fine adjust...
  assert.equal(await templateOnTop(page), 125, 'the Fine Adjust dialog on top');
  await act(page, () => page.click(control(1013)));  // its Adjust
  // The graph's 256 x 256 field starts at client pixel (46, 46): input 128,
  // output 128 lies at (174, 173); drag it up to output 200.
  const client = await page.locator(`${top} .client`).boundingBox();
  const at = (x, y) => [client.x + x + 0.5, client.y + y + 0.5];
  await page.mouse.move(...at(174, 173));
  await page.mouse.down();
  for (let y = 163; y >= 101; y -= 10) await page.mouse.move(...at(174, y));
  await page.mouse.move(...at(174, 101));
  await page.mouse.up();
  await settled(page);
  await act(page, () => page.click(control(1)));  // Fine Adjust's OK
  assert.equal(await templateOnTop(page), 127, `${await page.locator('#notice').textContent()}\n` +
    (await page.evaluate(() => window.lumetraSentLines)).join('\n'));
  await act(page, () => page.click(control(1)));  // the sheet's OK
  assert.equal(await sheet.exited, 0, sheet.output());
  assert.deepEqual(problems, []);

  const lines = await page.evaluate(() => window.lumetraSentLines);
  assert.ok(lines.some((l) => l.startsWith('slide 1148 ')), lines.join('\n'));
  assert.ok(lines.some((l) => l.startsWith('mouse move ')), lines.join('\n'));
  const fields = showRecord(dir, path.join(dir, 'browser.rec'));
  assert.match(fields, new RegExp(`brightness R ${brightness}\\b`));
  assert.match(fields, /All: .*\(128,200\)/, fields);

  const scripted = runScript(dir, lines, ['-o', path.join(dir, 'script.rec')]);
  assert.equal(scripted.status, 0, scripted.stderr);
  assert.ok(fs.readFileSync(path.join(dir, 'browser.rec')).equals(fs.readFileSync(path.join(dir, 'script.rec'))),
    'the browser and the script store the same bytes');
  await page.close();
});

test('the file dialogs are a chooser of the home and state folders only', async () => {
  const dir = stateDir('files');
  const home = path.join(dir, 'home');
  fs.mkdirSync(path.join(home, 'curves'), { recursive: true });
  const { sheet, address, page, problems } = await openSheet(dir, [], { home });
  await act(page, () => page.click(`${top} .tab[data-tab="2"]`));
  await act(page, () => page.click(control(1091)));  // Adjust
  await act(page, () => page.click(control(1079)));  // Save...
  await page.waitForSelector(`${top}[data-kind="filedialog"] .chooser li`);
  await settled(page);
  assert.equal(await page.locator(`${top} .chooser .folder`).textContent(), fs.realpathSync(home),
    'the dialog\'s own folder is not allowed here: the chooser starts at home');
  // Nothing outside the two folders is listed or chosen, whatever the page sends.
  const outside = await fetch(address + 'files?folder=' + encodeURIComponent('/etc'));
  assert.equal(outside.status, 403);
  const chosen = await fetch(address + 'choose', { method: 'POST', body: '/etc/passwd' });
  assert.equal(chosen.status, 403);
  const typed = await fetch(address + 'action', { method: 'POST', body: 'type 1148 /tmp/elsewhere.lca' });
  assert.equal(typed.status, 422, 'the dialog\'s own name field is not open to the page');
  // Into the home folder's curves, under a name without extension.
  await act(page, () => page.click(`${top} .chooser .places button[title="${fs.realpathSync(home)}"]`));
  await act(page, () => page.click(`${top} .chooser li.dir:has-text("curves")`));
  await act(page, () => page.fill(`${top} .chooser input`, 'mine'));
  await act(page, () => page.click(`${top} .chooser .row button:has-text("Save")`));
  assert.equal(await templateOnTop(page), 127, 'back on the Color Adjust page');
  assert.ok(fs.existsSync(path.join(home, 'curves', 'mine.LCA')), fs.readdirSync(path.join(home, 'curves')).join());
  // A damaged file chosen in Load: the message box opens on top of the page, and its OK closes it.
  fs.writeFileSync(path.join(home, 'curves', 'broken.lca'), 'x');
  await act(page, () => page.click(control(1078)));  // Load...
  await page.waitForSelector(`${top}[data-kind="filedialog"] .chooser li`);
  await settled(page);
  await act(page, () => page.click(`${top} .chooser li.dir:has-text("curves")`));
  await act(page, () => page.dblclick(`${top} .chooser li.file:has-text("broken.lca")`));
  await page.waitForSelector(`${top}[data-kind="messagebox"]`);
  assert.match(await page.locator(top).getAttribute('title'), /./);
  await act(page, () => page.click(control(1)));
  assert.equal(await templateOnTop(page), 127, 'back on the Color Adjust page');
  await act(page, () => page.click(control(2)));
  assert.equal(await sheet.exited, 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test('lumetra ports configure in the browser saves what the same script saves', async () => {
  const port = 'LUMETRA(1:0:4)';
  const dir = stateDir('port');
  const { sheet, page } = await openSheet(dir, [],
    { verb: ['ports', 'configure', port], viewport: { width: 640, height: 400 } });
  assert.equal(await templateOnTop(page), 110);
  await act(page, () => page.fill(control(1004), '200'));
  await act(page, () => page.press(control(1004), 'Tab'));
  await act(page, () => page.click(control(1)));
  assert.equal(await sheet.exited, 0, sheet.output());
  assert.match(sheet.output(), /time-out on, 200 seconds/);
  const lines = await page.evaluate(() => window.lumetraSentLines);
  const again = stateDir('port-script');
  const scripted = runScript(again, lines, [], ['ports', 'configure', port]);
  assert.equal(scripted.status, 0, scripted.stderr);
  assert.equal(scripted.stdout.trim().split('\n').pop(), sheet.output().trim().split('\n').pop());
  await page.close();
});
