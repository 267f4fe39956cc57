// What the browser tests share: one headless Debian chromium for a test
// file, sheets started with `lumetra properties` and opened in a page, and
// waiting until the page has handled what it was given.
'use strict';
const { before, after } = require('node:test');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { makeStateDir, startSheet } = require('./lumetra.js');

const CHROMIUM = process.env.LUMA_CHROMIUM || '/usr/bin/chromium';
// Where the README's pictures are made (LUMETRA_SHOTS=docs/images); left out in ordinary runs.
const SHOTS = process.env.LUMETRA_SHOTS || '';

const top = '.window.top';
const control = (id) => `${top} [data-id="${id}"]`;

// Registers the file's before and after hooks; returns the helpers.
function useBrowser() {
  let browser;
  const stateDirs = [];
  const sheets = [];

  before(async () => {
    const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--font-render-hinting=none'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await chromium.launch({ executablePath: CHROMIUM, args });
  });

  after(async () => {
    if (browser) await browser.close();
    for (const sheet of sheets) if (sheet.child.exitCode === null && sheet.child.signalCode === null) sheet.child.kill('SIGTERM');
    for (const dir of stateDirs) fs.rmSync(dir, { recursive: true, force: true });
  });

  function stateDir(name) {
    const dir = makeStateDir(name);
    stateDirs.push(dir);
    return dir;
  }

  // A page on an address; `problems` collects the page's own errors.
  async function openPage(address, viewport = { width: 640, height: 660 }) {
    // The page's own policy forbids evaluated scripts; the test's probes are let through.
    const page = await browser.newPage({ viewport, bypassCSP: true });
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(address);
    await settled(page);
    return { page, problems };
  }

  // `lumetra ... VERB ARGS` with the browser front end, and its page.
  async function openSheet(dir, args, { home = dir, verb = ['properties'], viewport } = {}) {
    const sheet = track(startSheet(dir, args, home, verb));
    const address = await sheet.address;
    const { page, problems } = await openPage(address, viewport);
    return { sheet, address, page, problems };
  }

  function track(sheet) {
    sheets.push(sheet);
    return sheet;
  }

  return { stateDir, openPage, openSheet, track, browser: () => browser };
}

// Every action the page sent has been handled and the page drawn again.
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('.window.top'));
}

async function act(page, doing) {
  await doing();
  await page.waitForFunction(() => document.body.dataset.busy === 'false');
}

async function templateOnTop(page) {
  return Number(await page.locator(top).getAttribute('data-template'));
}

// A picture of the windows for the README (only with LUMETRA_SHOTS).
async function shot(page, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  const windows = await page.locator('.window').evaluateAll((all) => all.map((w) => w.getBoundingClientRect())
    .map((r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom })));
  const left = Math.max(0, Math.floor(Math.min(...windows.map((w) => w.left)) - 16));
  const upper = Math.max(0, Math.floor(Math.min(...windows.map((w) => w.top)) - 16));
  const width = Math.ceil(Math.max(...windows.map((w) => w.right)) + 16 - left);
  const height = Math.ceil(Math.max(...windows.map((w) => w.bottom)) + 16 - upper);
  await page.screenshot({ path: path.join(SHOTS, name), clip: { x: left, y: upper, width, height } });
}

module.exports = { useBrowser, settled, act, templateOnTop, shot, top, control, SHOTS };
