// Runs lumetra for the browser tests: `properties` with the browser front
// end (its address read from what it prints) or with a script.
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const LUMETRA = process.env.LUMETRA;
if (!LUMETRA) throw new Error('LUMETRA must name the lumetra program');

function makeStateDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `lumetra-browser-${name}-`));
}

// Starts `lumetra --state DIR properties ARGS...` and resolves once it has
// printed its address. `exited` resolves with the exit code.
function startSheet(stateDir, args, home = stateDir, verb = ['properties']) {
  const child = spawn(LUMETRA, ['--state', stateDir, ...verb, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
    // No desktop: nothing is opened by itself. The home folder is the test's own.
    env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '', HOME: home },
  });
  let out = '';
  let err = '';
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const address = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/Open (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/) in a browser/);
      if (found) resolve(found[1]);
    });
    child.stderr.on('data', (chunk) => { err += chunk; });
    exited.then((code) => reject(new Error(`lumetra ended (${code}) before printing an address: ${out}${err}`)));
  });
  return { child, address, exited, output: () => out + err };
}

// `lumetra --state DIR properties --script FILE ARGS...`, waited for.
function runScript(stateDir, lines, args = [], verb = ['properties']) {
  const script = path.join(stateDir, `script-${Date.now()}-${Math.random().toString(16).slice(2)}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const run = spawnSync(LUMETRA, ['--state', stateDir, ...verb, '--script', script, ...args],
    { encoding: 'utf8', timeout: 60000 });
  return run;
}

function dumps(run) {
  return run.stdout.split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

function showRecord(stateDir, file) {
  const run = spawnSync(LUMETRA, ['--state', stateDir, 'devmode', 'show', file], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`devmode show failed: ${run.stderr}`);
  return run.stdout;
}

// `lumetra --state DIR ARGS...`, waited for.
function lumetra(stateDir, args) {
  return spawnSync(LUMETRA, ['--state', stateDir, ...args], { encoding: 'utf8', timeout: 120000 });
}

module.exports = { makeStateDir, startSheet, runScript, dumps, showRecord, lumetra };
