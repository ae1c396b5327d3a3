// A long unpaced run in GRAF as a whole, in the browser build (headless
// Chromium) beside the desktop workbench played headless, taking turns so
// that both see the same load: 2,000,000 RK4 steps of a damped oscillator
// drawn as three curves. Prints the medians and their ratio, and checks
// that the finished picture is the desktop's, pixel for pixel, and that a
// paced run keeps its pace in the page.
//
//   node bench/web_run_bench.mjs NATIVE_VIMRA BUILD_WEB [ROUNDS]
//
// The desktop's run is the time of the whole session less the median time
// of the same session without the run. The page's is taken in the page,
// from the F1 key's event to the program's next wait for a key. The page is
// opened as a user opens it (not as the browser tests do, whose canvas is
// kept for reading back). With VIMRA_BENCH_PROFILE=FILE the page's first
// run is profiled as well: the profile goes to FILE (for Chromium's
// developer tools), the functions that took the most time to standard
// output. Needs tests/web's packages (npm ci there).

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launch, readPng, serve} from '../tests/web/page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..');

const [nativeProgram, webDirectory] = process.argv.slice(2, 4).map((p) => p && path.resolve(p));
const rounds = Number(process.argv[4] || 5);
if (!nativeProgram || !webDirectory) {
  console.error('usage: node bench/web_run_bench.mjs NATIVE_VIMRA BUILD_WEB [ROUNDS]');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vimra-web-bench-'));

// --- the model -----------------------------------------------------------------

// T runs from 0 by 0.001 until it leaves its range at 2000.
const Values = 'M := 0.5\r\nK := 20\r\nB := 0.05\r\nX := 0.1\r\nV := 0\r\nT := 0 [.. 2000]\r\nDT := 0.001\r\n\x1a';
const Model = 'A := -(K * X + B * V) / M\r\nX, V := RK4(V, -(K * X + B * V) / M, T)\r\n' +
              'E := M * V * V / 2 + K * X * X / 2\r\nT := T + DT\r\n\x1a';

// The 6-byte real: exponent + 129, then the mantissa from its least
// significant byte, the sign in the top bit of the last byte.
function real6(value) {
  if (value === 0) return Buffer.alloc(6);
  let exponent = Math.floor(Math.log2(Math.abs(value))) + 1;
  let bits = Math.round(Math.abs(value) / 2 ** exponent * 2 ** 40);
  if (bits === 2 ** 40) { bits /= 2; exponent++; }
  let fraction = BigInt(bits) - 2n ** 39n;
  if (value < 0) fraction |= 1n << 39n;
  const bytes = Buffer.alloc(6);
  bytes[0] = exponent + 128;
  for (let i = 1; i < 6; i++, fraction >>= 8n) bytes[i] = Number(fraction & 0xFFn);
  return bytes;
}

function shortName(text) {
  const name = Buffer.alloc(16);
  name[0] = text.length;
  name.write(text, 1, 'latin1');
  return name;
}

// X against V, A and E, every curve inside the window all the time.
const Parameters = Buffer.concat([
  ...['X', 'V', 'A', 'E'].map(shortName),
  ...[-0.12, 0.12, -0.8, -5, 0, 0.8, 5, 0.12].map(real6),
]);

// The same run cut to 300 steps, at the pace a class watches: 100 steps a
// second, so that it should take three seconds.
const PacedSteps = 300;
const PacedValues = Values.replace('[.. 2000]', '[.. 0.3]');

const ModelFiles = {
  'SVING.VRD': Values, 'SVING.MOD': Model, 'SVING.PAR': Parameters,
  'TAKT.VRD': PacedValues, 'TAKT.MOD': Model, 'TAKT.PAR': Parameters,
};

// From the title to GRAF with the model loaded (the library's second row
// holds SVING and TAKT) and the pace raised past 10,000 to unpaced.
const ToGraph = ['Space', 'm', 'Right', 'F9', 'Down', 'Enter', 'Left', 'g', ...Array(8).fill('+')];
const ToPacedGraph = ['Space', 'm', 'Right', 'F9', 'Down', 'Right', 'Enter', 'Left', 'g'];

// --- the desktop -------------------------------------------------------------------

function nativeSession(keys, shot) {
  const workspace = path.join(scratch, 'native');
  fs.rmSync(workspace, {recursive: true, force: true});
  spawnSync('bash', [path.join(source, 'scripts/prepare-workspace'), workspace]);
  for (const [name, bytes] of Object.entries(ModelFiles))
    fs.writeFileSync(path.join(workspace, 'MODELLER', name.toLowerCase()), bytes);
  const script = path.join(scratch, 'session.keys');
  const items = keys.map((k) => (k.length === 1 ? `"${k}"` : `<${k}>`));
  if (shot) items.push(`shot "${shot}"`);
  fs.writeFileSync(script, items.join(' ') + '\n');
  const start = process.hrtime.bigint();
  const run = spawnSync(nativeProgram, [], {
    cwd: workspace,
    env: {...process.env, VIMRA_DISPLAY: 'headless', VIMRA_KEYS: script, DISPLAY: '', WAYLAND_DISPLAY: ''},
  });
  const took = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error('the desktop build failed: ' + run.stderr);
  return took;
}

// --- the page ------------------------------------------------------------------------

const BrowserKeys = {
  Space: [' ', 'Space', ' '], Enter: ['Enter', 'Enter', '\r'], Right: ['ArrowRight', 'ArrowRight'],
  Left: ['ArrowLeft', 'ArrowLeft'], Down: ['ArrowDown', 'ArrowDown'], F1: ['F1', 'F1'], F9: ['F9', 'F9'],
};

async function press(cdp, name) {
  const [key, code, text] = BrowserKeys[name] || [name, '', name];
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key, code, text});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code});
}

// Presses the key and waits until the program waits for the next one.
async function pressAndWait(page, cdp, name) {
  const before = await page.evaluate(() => Module.vimraPage.waitCount);
  await press(cdp, name);
  await page.waitForFunction((n) => Module.vimraPage.waitCount > n, {timeout: 120000, polling: 10}, before);
}

async function openPage(browser, url, keys) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.setViewport({width: 1024, height: 800});
  await page.goto(url);
  await page.waitForFunction(() => Module.vimraPage && Module.vimraPage.FS && Module.vimraPage.waitCount > 0,
                             {timeout: 30000, polling: 20});
  await page.evaluate((files) => {
    for (const [name, bytes] of Object.entries(files))
      Module.vimraPage.FS.writeFile('/vimra/MODELLER/' + name.toLowerCase(), Uint8Array.from(bytes));
    // The end of a run: the first wait for a key after the F1 key's event.
    const page = Module.vimraPage;
    const waiting = page.waiting;
    page.waiting = () => {
      if (page.runStarted !== null && page.runEnded === null) page.runEnded = performance.now();
      waiting();
    };
    // A paced run waits between its steps: it has ended when its picture
    // has stood for a while.
    const present = page.present;
    page.present = (...picture) => {
      page.lastPresent = performance.now();
      present(...picture);
    };
    page.runStarted = page.runEnded = null;
    window.addEventListener('keydown', (e) => {
      if (e.key === 'F1') page.runStarted = performance.now();
    }, true);
  }, Object.fromEntries(Object.entries(ModelFiles).map(([n, b]) => [n, [...Buffer.from(b, 'latin1')]])));
  const cdp = await page.target().createCDPSession();
  for (const key of keys) await pressAndWait(page, cdp, key);
  return {page, cdp};
}

async function pageRun({page, cdp}) {
  await page.evaluate(() => { Module.vimraPage.runStarted = Module.vimraPage.runEnded = null; });
  await press(cdp, 'F1');
  await page.waitForFunction(() => Module.vimraPage.runEnded !== null, {timeout: 300000, polling: 50});
  return page.evaluate(() => Module.vimraPage.runEnded - Module.vimraPage.runStarted);
}

// The functions that took the most of the profile's time by themselves.
function printHeaviest(profile, count) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id).callFrame;
    const name = frame.functionName || `(${frame.url.split('/').pop() || 'program'})`;
    self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i] || 0));
  });
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  for (const [name, micros] of [...self].sort((a, b) => b[1] - a[1]).slice(0, count))
    console.log(`  ${(micros / 1000).toFixed(0).padStart(6)} ms ${(100 * micros / total).toFixed(1).padStart(5)} %  ${name}`);
}

async function profiledRun(opened, file) {
  await opened.cdp.send('Profiler.enable');
  await opened.cdp.send('Profiler.setSamplingInterval', {interval: 100});
  await opened.cdp.send('Profiler.start');
  const took = await pageRun(opened);
  const {profile} = await opened.cdp.send('Profiler.stop');
  fs.writeFileSync(file, JSON.stringify(profile));
  console.log(`the profiled run took ${Math.round(took)} ms; the heaviest functions by their own time:`);
  printHeaviest(profile, 25);
}

async function pacedRun({page, cdp}) {
  await page.evaluate(() => { Module.vimraPage.runStarted = null; });
  await press(cdp, 'F1');
  await page.waitForFunction(() => Module.vimraPage.runStarted !== null &&
                                    performance.now() - Module.vimraPage.lastPresent > 1000,
                             {timeout: 60000, polling: 50});
  return page.evaluate(() => Module.vimraPage.lastPresent - Module.vimraPage.runStarted);
}

async function canvasPicture(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
  });
  return {width: data.width, height: data.height, rgba: Buffer.from(data.rgba, 'base64')};
}

function differingPixels(canvas, png) {
  if (canvas.width !== png.width || canvas.height !== png.height) return canvas.width * canvas.height;
  let differing = 0;
  for (let i = 0; i < png.rgba.length; i += 4)
    if (canvas.rgba[i] !== png.rgba[i] || canvas.rgba[i + 1] !== png.rgba[i + 1] || canvas.rgba[i + 2] !== png.rgba[i + 2])
      differing++;
  return differing;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.round(Math.min(...values))}–${Math.round(Math.max(...values))}`;

async function main() {
  const server = await serve(webDirectory);
  const browser = await launch(scratch);
  try {
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    const opened = await openPage(browser, url, ToGraph);
    if (process.env.VIMRA_BENCH_PROFILE) await profiledRun(opened, path.resolve(process.env.VIMRA_BENCH_PROFILE));
    const shot = path.join(scratch, 'run.png');
    const wholes = [];
    const setUps = [];
    const web = [];
    for (let round = 0; round < rounds; round++) {
      wholes.push(nativeSession([...ToGraph, 'F1'], round === 0 ? shot : null));
      setUps.push(nativeSession(ToGraph));
      web.push(await pageRun(opened));
      if (round === 0) {
        const differing = differingPixels(await canvasPicture(opened.page), readPng(shot));
        console.log(differing === 0 ? 'the finished picture equals the desktop\'s'
                                    : `FAIL: ${differing} pixels of the finished picture differ from the desktop's`);
        if (differing !== 0) process.exitCode = 1;
      }
    }
    const native = wholes.map((whole) => whole - median(setUps));
    const d = median(native);
    const b = median(web);
    console.log(`GRAF, 2,000,000 unpaced steps: desktop ${Math.round(d)} ms (${spread(native)}), ` +
                `browser ${Math.round(b)} ms (${spread(web)}), ${(b / d).toFixed(2)}x`);

    // Another tab would wait for this one's workbench.
    await opened.page.close();
    const paced = await pacedRun(await openPage(browser, url, ToPacedGraph));
    const kept = Math.abs(paced / (PacedSteps * 10) - 1) < 0.03;
    console.log(`${kept ? '' : 'FAIL: '}GRAF, ${PacedSteps} steps at 100 a second in the browser: ${Math.round(paced)} ms`);
    if (!kept) process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
