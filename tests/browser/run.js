// ctest's entry: skips (exit 77) when `npm ci` has not been run here, else
// runs the browser tests with node's own test runner.
'use strict';
const { spawnSync } = require('node:child_process');
const path = require('node:path');

try {
  require.resolve('playwright-core', { paths: [__dirname] });
} catch {
  console.log('browser tests skipped: run `PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci` in tests/browser first');
  process.exit(77);
}
const run = spawnSync(process.execPath, ['--test', path.join(__dirname, 'sheet.test.js')], { stdio: 'inherit' });
process.exit(run.status === null ? 1 : run.status);
