// ctest's entry: skips (exit 77) when `npm ci` has not been run here, else
// runs the given test file with node's own test runner.
'use strict';
const { spawnSync } = require('node:child_process');
const path = require('node:path');

try {
  require.resolve('playwright-core', { paths: [__dirname] });
} catch {
  console.log('browser tests skipped: run `PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci` in tests/browser first');
  process.exit(77);
}
const file = process.argv[2];
if (!file) {
  console.error('usage: node run.js FILE.test.js');
  process.exit(2);
}
const run = spawnSync(process.execPath, ['--test', path.join(__dirname, file)], { stdio: 'inherit' });
process.exit(run.status === null ? 1 : run.status);
