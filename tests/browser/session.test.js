// How the page tells the end of a sheet: greyed at once with a plain
// sentence when lumetra stops, when the sheet times out (on a clock the test
// moves), after OK and Cancel; a warning a minute before the time-out; and
// the way back to the page the sheet was opened from.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { lumetra } = require('./lumetra.js');
const { useBrowser, act, control } = require('./sheet_page.js');

const { stateDir, openSheet, openPage } = useBrowser();
const HARNESS = process.env.CLOCK_HARNESS;

// The page has said how the sheet ended; within `ms` of now.
async function endSaid(page, sentence, ms = 2000) {
  await page.waitForFunction((words) => document.querySelector('#ending.shown .sentence')?.textContent === words,
    sentence, { timeout: ms });
  assert.equal(await page.evaluate(() => document.getElementById('desktop').classList.contains('over')), true,
    'the page is greyed');
  assert.equal(await page.evaluate(() => document.getElementById('desktop').inert), true,
    'nothing in it takes input any more');
}

test('when lumetra is killed the page says it has stopped within 2 seconds', async () => {
  const dir = stateDir('killed');
  const { sheet, page } = await openSheet(dir, []);
  await act(page, () => page.click(control(1002)));  // a change nobody will store
  sheet.child.kill('SIGKILL');
  await endSaid(page, 'lumetra has stopped');
  assert.equal(await page.locator('#ending a').count(), 0, 'nowhere to go back to');
  await page.close();
});

test('OK and Cancel say what became of the changes, with the way back to the page the sheet came from', async () => {
  const cases = [
    { press: 1, kind: 'stored', sentence: /^Saved as the printing preferences of VELDRAN LUMETRA-DX\(SCSI\)$/ },
    { press: 2, kind: 'cancelled', sentence: /^Cancelled — nothing changed$/ },
  ];
  for (const c of cases) {
    const dir = stateDir(c.kind);
    const back = 'http://localhost:8000/lumetra-scsi';
    const { sheet, page } = await openSheet(dir, ['--back-to', back]);
    await act(page, () => page.click(control(1002)));
    await page.click(control(c.press));
    await page.waitForFunction(() => document.body.dataset.ended, null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.body.dataset.ended), c.kind);
    assert.match(await page.locator('#ending .sentence').textContent(), c.sentence);
    assert.equal(await page.locator('#ending a').getAttribute('href'), back);
    assert.equal(await page.locator('#ending a').textContent(), 'Back to the printer\'s page');
    assert.equal(await sheet.exited, c.press === 1 ? 0 : 2);
    await page.close();
  }
});

test('a back address that is no web address, and a confirmation with no record to confirm, are refused', async () => {
  const dir = stateDir('back');
  const cases = [
    [['--back-to', 'javascript:alert(1)'], /^lumetra: --back-to takes an http:\/\/ or https:\/\/ address/],
    [['--back-to', 'http://localhost/"><script>'], /^lumetra: --back-to takes an http:\/\/ or https:\/\/ address/],
    [['--await-confirmation'], /^lumetra: --await-confirmation waits on the storing of the record -o writes: give -o\n$/],
  ];
  for (const [args, line] of cases) {
    const run = lumetra(dir, ['properties', ...args]);
    assert.equal(run.status, 1, args.join(' '));
    assert.match(run.stderr, line);
  }
});

// The front end on a clock the test moves: a message box through the same server and page.
function startHarness(port) {  // 0: a free one
  const child = spawn(HARNESS, [String(port)], { stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  const lines = [];
  const address = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/Open (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/) in a browser/);
      if (found) resolve(found[1]);
      lines.push(...String(chunk).split('\n'));
    });
    child.on('exit', (code) => reject(new Error(`the harness ended (${code}): ${out}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return { child, address, exited, advance: (seconds) => child.stdin.write(`advance ${seconds}\n`), output: () => out };
}

test('a minute before the time-out the page warns, a touch keeps the sheet, and the time-out is said within 2 seconds', async () => {
  const harness = startHarness(0);
  const { page, problems } = await openPage(await harness.address);
  assert.equal(await page.locator('.window.top').getAttribute('data-kind'), 'messagebox');
  assert.equal(await page.locator('#warning').isVisible(), false);

  harness.advance(14 * 60);
  await page.waitForSelector('#warning.shown', { timeout: 2000 });
  assert.match(await page.locator('#warning span').textContent(),
    /^Nothing has been done here for a while: the sheet closes in (60|59) seconds\.$/);
  await page.click('#warning button');  // Keep it open
  await page.waitForFunction(() => !document.getElementById('warning').classList.contains('shown'), null,
    { timeout: 2000 });

  // 14 minutes after the touch: not yet; the whole 15: closed, and said so.
  harness.advance(14 * 60);
  await page.waitForSelector('#warning.shown', { timeout: 2000 });
  harness.advance(60);
  await endSaid(page, 'Timed out — nothing was saved');
  assert.equal(await harness.exited, 0, harness.output());
  assert.match(harness.output(), /answer 2\b/, 'the box closed as Escape closes it');
  assert.deepEqual(problems, []);
  await page.close();
});
