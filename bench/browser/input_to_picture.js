// The browser's side of browser_bench: opens the sheet's page in headless
// Debian chromium and, for each line "click ID" or "step ID" on standard
// input, gives that input as a person does (a mouse click on the control; a
// press of the Right arrow on a slider) and prints the milliseconds from the
// input event to the first paint of the picture drawn after it. "reload"
// opens the page again (after changes made past it).
'use strict';
const path = require('node:path');
const readline = require('node:readline');

const { chromium } = require(require.resolve('playwright-core',
  { paths: [path.join(__dirname, '..', '..', 'tests', 'browser')] }));

async function main() {
  const [address] = process.argv.slice(2);
  const args = ['--headless=new', '--disable-gpu', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.LUMA_CHROMIUM || '/usr/bin/chromium', args });
  const page = await browser.newPage({ viewport: { width: 640, height: 660 }, bypassCSP: true });
  const open = async () => {
    await page.goto(address);
    await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('.window.top'));
    console.log('ready');
  };
  await open();
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const [what, id] = line.split(' ');
    if (what === 'quit') break;
    if (what === 'reload') {
      await open();
      continue;
    }
    const selector = `.window.top [data-id="${id}"]`;
    // Set up before the input: the time of the input event, then of the paint
    // after the next picture has been put in place.
    const measured = page.evaluate((kind) => new Promise((resolve) => {
      let start = null;
      const before = document.body.dataset.frame;
      document.addEventListener(kind === 'click' ? 'click' : 'keydown', (event) => { start = event.timeStamp; },
        { once: true, capture: true });
      const watch = new MutationObserver(() => {
        if (start === null || document.body.dataset.frame === before) return;
        watch.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      });
      watch.observe(document.body, { attributes: true, attributeFilter: ['data-frame'] });
    }), what);
    if (what === 'click') {
      await page.click(selector);
    } else {
      await page.focus(selector);
      await page.keyboard.press('ArrowRight');
    }
    console.log(String(await measured));
    await page.waitForFunction(() => document.body.dataset.busy === 'false');
  }
  await browser.close();
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
