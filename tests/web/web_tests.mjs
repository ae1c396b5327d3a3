// The browser build in headless Chromium, beside the desktop build played
// headless with the same keys. Every picture the page's canvas shows at a
// shot must equal the desktop's screenshot pixel for pixel; the files the
// page keeps in the browser's storage and offers for download must equal
// what the desktop writes.
//
//   node tests/web/web_tests.mjs NATIVE_VIMRA BUILD_WEB
//
// Chromium is found on PATH, or named by VIMRA_CHROMIUM.

import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const [nativeProgram, webDirectory] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeProgram || !webDirectory) {
  console.error('usage: node web_tests.mjs NATIVE_VIMRA BUILD_WEB');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vimra-web-'));
// Far beyond what a key costs; only a hung page runs into them.
const KeyDeadline = 20000;
const StartDeadline = 30000;

let failures = 0;
function check(condition, what) {
  if (condition) {
    console.log('ok   ' + what);
  } else {
    failures++;
    console.log('FAIL ' + what);
  }
}

// --- key scripts --------------------------------------------------------------

// The part of the key-script format the sessions use: keys by name, typed
// text, waits, shots, and the clipboard's text (a JSON string here).
function parseScript(text) {
  const items = [];
  const token = /#[^\n]*|(clipboard)\s+("(?:[^"\\]|\\.)*")|"((?:[^"\\]|\\.)*)"|<([^>]+)>|(wait)\s+([\d.]+)|(shot)\s+(\S+)|(\S+)/g;
  for (const m of text.matchAll(token)) {
    if (m[0].startsWith('#')) continue;
    if (m[1]) items.push({kind: 'clipboard', text: JSON.parse(m[2])});
    else if (m[3] !== undefined) items.push({kind: 'text', text: m[3].replace(/\\(.)/g, '$1')});
    else if (m[4] !== undefined) items.push({kind: 'key', name: m[4]});
    else if (m[5]) items.push({kind: 'wait', seconds: Number(m[6])});
    else if (m[7]) items.push({kind: 'shot', name: m[8]});
    else throw new Error('not in a session script: ' + m[0]);
  }
  return items;
}

function nativeScript(items, shots) {
  return items.map((item) => {
    switch (item.kind) {
      case 'text': return '"' + item.text.replace(/[\\"]/g, '\\$&') + '"';
      case 'key': return '<' + item.name + '>';
      case 'wait': return 'wait ' + item.seconds;
      case 'shot': return 'shot "' + path.join(shots, item.name) + '"';
      case 'clipboard': return 'clipboard "' + item.text.replace(/[\\"]/g, '\\$&').replace(/\n/g, '\\n') + '"';
    }
  }).join('\n') + '\n';
}

// --- the desktop build ----------------------------------------------------------

function prepareWorkspace(directory) {
  execFileSync('bash', [path.join(source, 'scripts/prepare-workspace'), directory]);
}

// Plays the script headless in the workspace; the shots land in shots/.
function playNative(workspace, items, shots) {
  fs.mkdirSync(shots, {recursive: true});
  const script = path.join(shots, 'session.keys');
  fs.writeFileSync(script, nativeScript(items, shots));
  const run = spawnSync(nativeProgram, [], {
    cwd: workspace,
    env: {...process.env, VIMRA_DISPLAY: 'headless', VIMRA_KEYS: script, DISPLAY: '', WAYLAND_DISPLAY: ''},
    timeout: 120000,
  });
  if (run.status !== 0) throw new Error('the desktop build failed: ' + run.stderr);
}

function readPng(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  return {width: png.width, height: png.height, rgba: png.data};
}

// --- the page ---------------------------------------------------------------------

function serve(directory) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = path.join(directory, name || 'index.html');
    if (!file.startsWith(directory) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromium() {
  if (process.env.VIMRA_CHROMIUM) return process.env.VIMRA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'});
    if (found.status === 0) return found.stdout.trim();
  }
  throw new Error('no Chromium on PATH (or set VIMRA_CHROMIUM)');
}

async function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromium(),
    headless: 'new',
    userDataDir: fs.mkdtempSync(path.join(scratch, 'profile-')),
    args,
  });
}

function until(page, predicate, argument, timeout) {
  return page.waitForFunction(predicate, {timeout, polling: 20}, argument);
}

// browser: the browser, or a context of its own with storage of its own.
async function open(browser, url, downloads) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.setViewport({width: 1024, height: 800});
  if (downloads) {
    const session = await page.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: downloads, browserContextId: page.browserContext().id});
  }
  await page.goto(url);
  // The first picture is taken when the program first waits.
  await until(page, () => Module.vimraPage && Module.vimraPage.pictureCount > 0, null, StartDeadline);
  return page;
}

// The page loaded afresh, once the program in it first waits.
async function reload(page) {
  await page.evaluate(() => { window.vimraBefore = true; });
  await page.reload();
  await until(page, () => !window.vimraBefore && Module.vimraPage && Module.vimraPage.pictureCount > 0, null,
              StartDeadline);
}

// The key as the browser sends it: what e.key and e.code say.
const BrowserKeys = {
  Space: [' ', 'Space'], Enter: ['Enter', 'Enter'], Esc: ['Escape', 'Escape'], Tab: ['Tab', 'Tab'],
  Backspace: ['Backspace', 'Backspace'], Up: ['ArrowUp', 'ArrowUp'], Down: ['ArrowDown', 'ArrowDown'],
  Left: ['ArrowLeft', 'ArrowLeft'], Right: ['ArrowRight', 'ArrowRight'], Home: ['Home', 'Home'],
  End: ['End', 'End'], PgUp: ['PageUp', 'PageUp'], PgDn: ['PageDown', 'PageDown'], Ins: ['Insert', 'Insert'],
  Del: ['Delete', 'Delete'], PrintScreen: ['PrintScreen', 'PrintScreen'],
};
// The key codes the browser's editing keys (Ctrl-V, Shift-Ins) are known by.
const KeyCodes = {Ins: 45};
const Modifiers = {Shift: 8, Ctrl: 2, Alt: 1};

function browserKey(name) {
  let modifiers = 0;
  let rest = name;
  for (;;) {
    const m = /^(Shift|Ctrl|Alt)-(.+)$/i.exec(rest);
    if (!m) break;
    modifiers |= Modifiers[m[1][0].toUpperCase() + m[1].slice(1).toLowerCase()];
    rest = m[2];
  }
  if (/^F([1-9]|1[0-2])$/i.test(rest)) return {key: rest.toUpperCase(), code: rest.toUpperCase(), modifiers};
  if (/^[A-Z0-9]$/i.test(rest)) {
    const letter = /[A-Z]/i.test(rest);
    return {key: rest.toLowerCase(), code: (letter ? 'Key' : 'Digit') + rest.toUpperCase(), modifiers,
            keyCode: rest.toUpperCase().charCodeAt(0)};
  }
  const known = BrowserKeys[rest];
  if (!known) throw new Error('no browser key for <' + name + '>');
  return {key: known[0], code: known[1], modifiers, text: rest === 'Space' ? ' ' : undefined, keyCode: KeyCodes[rest]};
}

// browserPastes false: the key is sent without the key code the browser's
// paste is bound to, so that the browser gives no paste event for it.
async function press(cdp, key, browserPastes = true) {
  const down = {type: 'keyDown', key: key.key, code: key.code, modifiers: key.modifiers};
  if (key.keyCode && browserPastes) down.windowsVirtualKeyCode = key.keyCode;
  if (key.text && !key.modifiers) down.text = key.text;
  await cdp.send('Input.dispatchKeyEvent', down);
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: key.key, code: key.code, modifiers: key.modifiers});
}

async function canvasPicture(page, fromLastWait) {
  const data = await page.evaluate((last) => {
    const p = Module.vimraPage;
    const canvas = document.getElementById('canvas');
    const pixels = last ? p.lastPicture
                        : canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
  }, fromLastWait);
  return {width: data.width, height: data.height, rgba: Buffer.from(data.rgba, 'base64')};
}

// Plays the script into the page as a user types it: a key at a time, each
// once the program has taken the one before and waits again. A shot right
// after a key is the canvas as it stood when the program next waited (when
// the desktop's headless display takes its shot); after a wait, as it
// stands. The clipboard's text goes on the browser's clipboard; an empty
// one stands for a browser that gives the page no text: the key after it
// brings no paste event. A print is not waited for.
async function playPage(page, items) {
  const cdp = await page.target().createCDPSession();
  const pictures = {};
  let afterKey = true;
  let browserPastes = true;
  const typeOne = async (send) => {
    const before = await page.evaluate(() => Module.vimraPage.pictureCount);
    await send();
    await until(page, (n) => Module.vimraPage.pictureCount > n, before, KeyDeadline);
    afterKey = true;
  };
  for (const item of items) {
    if (item.kind === 'key' && item.name === 'PrintScreen') {
      await press(cdp, browserKey(item.name));
    } else if (item.kind === 'key') {
      const key = browserKey(item.name);
      await typeOne(() => press(cdp, key, browserPastes));
      browserPastes = true;
    } else if (item.kind === 'clipboard') {
      browserPastes = item.text !== '';
      if (browserPastes) await page.evaluate((text) => navigator.clipboard.writeText(text), item.text);
    } else if (item.kind === 'text') {
      for (const character of item.text) {
        await typeOne(async () => {
          await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: character, text: character});
          await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: character});
        });
      }
    } else if (item.kind === 'wait') {
      await new Promise((resolve) => setTimeout(resolve, item.seconds * 1000));
      afterKey = false;
    } else {
      pictures[item.name] = await canvasPicture(page, afterKey);
    }
  }
  return pictures;
}

function samePicture(canvas, png) {
  if (canvas.width !== png.width || canvas.height !== png.height)
    return `canvas ${canvas.width} x ${canvas.height}, screenshot ${png.width} x ${png.height}`;
  let differing = 0;
  let first = '';
  for (let i = 0; i < png.rgba.length; i += 4) {
    if (canvas.rgba[i] !== png.rgba[i] || canvas.rgba[i + 1] !== png.rgba[i + 1] || canvas.rgba[i + 2] !== png.rgba[i + 2]) {
      if (differing++ === 0) first = ` first at ${(i / 4) % png.width},${Math.floor(i / 4 / png.width)}`;
    }
  }
  return differing === 0 ? '' : `${differing} pixels differ,${first}`;
}

function comparePictures(what, pictures, shots) {
  for (const [name, picture] of Object.entries(pictures)) {
    const difference = samePicture(picture, readPng(path.join(shots, name)));
    if (difference) fs.writeFileSync(path.join(shots, 'page-' + name + '.rgba'), picture.rgba);
    check(difference === '', `${what}: ${name} equals the desktop's${difference ? ' (' + difference + ')' : ''}`);
  }
}

function pageFile(page, name) {
  return page.evaluate((n) => {
    const FS = Module.vimraPage.FS;
    try { return btoa(String.fromCharCode(...FS.readFile(n))); } catch (e) { return null; }
  }, name).then((text) => (text === null ? null : Buffer.from(text, 'base64')));
}

function sameBytes(a, b) { return a !== null && b !== null && Buffer.compare(a, b) === 0; }

async function waitForFile(file) {
  for (let i = 0; i < 500 && !fs.existsSync(file); i++) await new Promise((resolve) => setTimeout(resolve, 20));
  return fs.existsSync(file);
}

// --- the sessions -------------------------------------------------------------------

// Title, main menu, the model system, a model typed into VÆRDIER and MODEL
// (Danish letters too), the help on Alt-F1, the variables chosen and F1 in
// GRAF, TABEL and its rows saved with F8, and the model saved as NY. Runs go at the settings' pace
// (60 steps, 0.6 s at 100 a second): each is given time to end before its
// shot, so that the picture is the finished one in the page and headless.
const WorkSession = parseScript(`
  shot title.png
  <Space> shot menu.png
  "m" shot system.png
  "v" "r" "T := 0" <Enter> "DT := 0.1" <Enter> "X := 0 [.. 9]  // højden på Månen" <Enter> "V := 0" <Esc>
  shot values.png
  <Home> "m" "r" "X, V := EULER(V, 0.5, T)" <Enter> "T := T + DT" <Esc> shot model.png
  <Alt-F1> shot help.png <Space>
  <Home> "g" <F2> "T" <Enter> "X" <Enter> "V" <Enter> <Enter> shot chosen.png
  <F1> wait 3 shot graph.png
  <Home> "t" <F1> wait 3 shot table.png <F8> shot table-saved.png
  <Home> "d" <F8> "ny" <Enter> shot saved.png
`);

// After a reload: the library with NY still in it and the imported old
// model, which is then loaded.
const ImportSession = parseScript(`
  <Space> "m" <Right> <F9> shot library.png
  <Right> <Right> <Enter> shot imported.png
`);

// The spring, which runs on for ever, in GRAF.
const SpringSession = parseScript(`
  <Space> "m" <Right> <F9> <Right> shot spring-chosen.png <Enter> <Left> "g" shot spring-graph.png
`);

// A model left unsaved with a line being typed, and the page closed.
const UnsavedSession = parseScript(`
  <Space> "m" <Right> <F9> <Enter> "r" "X := 1" shot editing.png
`);
const NoticeSession = parseScript('shot notice.png');

// The clipboard and the picture printer: Danish letters pasted into MODEL,
// a paste key that the browser pastes nothing on (the bell, nothing
// pasted), the text copied, and two prints of the screen after the editing
// (its cursor blinks on a clock of its own).
const PastedText = 'X := 1  // højden på Månen\nV := 2  // ÆØÅ æøå\n';
const ClipboardSession = parseScript(`
  <Space> "m" "m" "r" clipboard ${JSON.stringify(PastedText)} <Ctrl-V> shot pasted.png
  clipboard "" <Shift-Ins> shot nothing.png
  <Ctrl-Ins> <Esc> shot done.png <PrintScreen> <PrintScreen>
`);

async function main() {
  const server = await serve(webDirectory);
  const url = `http://127.0.0.1:${server.address().port}/index.html?test`;
  const browser = await launch();
  const workspace = path.join(scratch, 'workspace');
  prepareWorkspace(workspace);
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  try {
    // 1. The session, pixel for pixel.
    let page = await open(browser, url, downloads);
    const title = await page.evaluate(() => Module.vimraPage.firstWait);
    console.log(`the title screen stood after ${Math.round(title)} ms`);
    let shots = path.join(scratch, 'work');
    playNative(workspace, WorkSession, shots);
    comparePictures('the session', await playPage(page, WorkSession), shots);

    // The same page opened from the disk, where it takes the build that
    // fetches nothing.
    const fromDisk = await open(browser, 'file://' + path.join(webDirectory, 'index.html') + '?test');
    comparePictures('opened from the disk', {'title.png': await canvasPicture(fromDisk, true)}, shots);
    await fromDisk.close();

    // A second tab of the site is refused while the first one works: the
    // program does not start in it.
    const second = await browser.newPage();
    await second.goto(url);
    const refused = await until(second, () => document.getElementById('message').textContent.includes('kører allerede'),
                                null, StartDeadline).then(() => true, () => false);
    check(refused && await second.evaluate(() => !Module.vimraPage || Module.vimraPage.pictureCount === 0),
          'a second tab of the site is refused while the first one works');
    await second.close();

    // TABEL's rows as the spreadsheet gets them, their numbers too.
    check(sameBytes(await pageFile(page, '/vimra/MODELLER/TABEL01.CSV'),
                    fs.readFileSync(path.join(workspace, 'MODELLER', 'TABEL01.CSV'))),
          "TABEL's TABEL01.CSV equals the desktop's");

    // 2. The saved model in the browser's storage, exported byte for byte.
    await page.evaluate(() => Module.vimraPage.synced());
    await page.evaluate(() => Module.vimraPage.exportModel('ny'));
    for (const extension of ['mod', 'vrd', 'par']) {
      const desktop = fs.readFileSync(path.join(workspace, 'MODELLER', 'ny.' + extension));
      const file = path.join(downloads, 'ny.' + extension);
      check(await waitForFile(file) && sameBytes(fs.readFileSync(file), desktop),
            `the exported ny.${extension} equals the desktop's`);
    }

    // The page's print button: the screen as the settings' printer prints
    // it (PostScript), offered as a download.
    await page.click('#print');
    const print = path.join(downloads, 'udskrift.ps');
    check(await waitForFile(print) && fs.readFileSync(print).subarray(0, 2).toString() === '%!',
          'a print is offered as PostScript');

    // 3. After a reload NY is still there; an old model comes in by the
    // file picker and loads.
    await reload(page);
    const fixtures = path.join(here, 'fixtures');
    const oldFiles = ['GAMMEL.VRD', 'GAMMEL.MOD', 'GAMMEL.PAR'];
    const picker = await page.$('#import');
    await picker.uploadFile(...oldFiles.map((f) => path.join(fixtures, f)));
    await until(page, () => (Module.vimraPage.FS.readdir('/vimra/MODELLER').includes('GAMMEL.PAR')), null,
                KeyDeadline);
    for (const f of oldFiles) fs.copyFileSync(path.join(fixtures, f), path.join(workspace, 'MODELLER', f));
    shots = path.join(scratch, 'import');
    playNative(workspace, ImportSession, shots);
    comparePictures('after the reload', await playPage(page, ImportSession), shots);

    // 4. A model that never stops (the spring runs on for ever): the page
    // answers and draws while it runs, and SPACE stops it.
    await reload(page);
    shots = path.join(scratch, 'spring');
    playNative(workspace, SpringSession, shots);
    comparePictures('the spring', await playPage(page, SpringSession), shots);
    const cdp = await page.target().createCDPSession();
    // Frames drawn, and turns the program gave the page: its paced waits
    // between steps and the turns of a busy poll.
    const count = () => page.evaluate(() => {
      const p = Module.vimraPage;
      return [p.presentCount, p.waitCount + p.busyCount];
    });
    const before = await count();
    await press(cdp, browserKey('F1'));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const running = await count();
    check(running[0] > before[0] + 5 && running[1] > before[1] + 5,
          `a model that never stops keeps drawing and gives the page its turn ` +
          `(${running[0] - before[0]} frames, ${running[1] - before[1]} turns in 1.5 s)`);
    await press(cdp, browserKey('Space'));
    await new Promise((resolve) => setTimeout(resolve, 300));
    const stopped = await count();
    await new Promise((resolve) => setTimeout(resolve, 500));
    const later = await count();
    check(later[0] === stopped[0], 'SPACE stops it: nothing more is drawn');

    // 5. Closing the page with unsaved work keeps it as GENDANNET, and the
    // next start says so.
    await reload(page);
    shots = path.join(scratch, 'unsaved');
    playNative(workspace, UnsavedSession.concat([{kind: 'key', name: 'Close'}]), shots);
    comparePictures('unsaved work', await playPage(page, UnsavedSession), shots);
    await page.close({runBeforeUnload: false});
    page = await open(browser, url);
    shots = path.join(scratch, 'notice');
    playNative(workspace, NoticeSession, shots);
    comparePictures('the next start', await playPage(page, NoticeSession), shots);
    for (const extension of ['mod', 'vrd', 'par']) {
      const desktop = fs.readFileSync(path.join(workspace, 'MODELLER', 'GENDANNET.' + extension));
      const kept = await pageFile(page, '/vimra/MODELLER/GENDANNET.' + extension);
      check(sameBytes(kept, desktop),
            `GENDANNET.${extension} equals the desktop's`);
    }

    // 6. In a browser context of its own, with settings that print
    // pictures.
    const context = await browser.createIncognitoBrowserContext();
    await context.overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const pictures = path.join(scratch, 'pictures');
    fs.mkdirSync(pictures);
    page = await open(context, url, pictures);
    const pictureWorkspace = path.join(scratch, 'picture-workspace');
    prepareWorkspace(pictureWorkspace);
    const settings = path.join(pictureWorkspace, 'VIMRAII.SET');
    fs.writeFileSync(settings, fs.readFileSync(settings, 'latin1').replace(/^PRINTER:[^\r\n]*/m, 'PRINTER:PNG'), 'latin1');
    await (await page.$('#import')).uploadFile(settings);
    await until(page, () => document.getElementById('message').textContent.includes('VIMRAII.SET'), null,
                KeyDeadline);
    await page.evaluate(() => Module.vimraPage.synced());
    await reload(page);
    shots = path.join(scratch, 'clipboard');
    playNative(pictureWorkspace, ClipboardSession, shots);
    comparePictures('the clipboard', await playPage(page, ClipboardSession), shots);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied === PastedText.trimEnd(), `Ctrl-Ins puts the text on the browser's clipboard (${JSON.stringify(copied)})`);
    for (const name of ['VIMRA001.PNG', 'VIMRA002.PNG']) {
      const file = path.join(pictures, name);
      const difference = await waitForFile(file) ? samePicture(readPng(file), readPng(path.join(pictureWorkspace, name)))
                                                 : 'no download';
      check(difference === '', `${name} is offered for download and equals the desktop's${difference ? ' (' + difference + ')' : ''}`);
    }
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
  if (failures) {
    console.log(`${failures} web tests failed; the pictures are in ${scratch}`);
    process.exit(1);
  }
  fs.rmSync(scratch, {recursive: true, force: true});
  console.log('All web tests passed.');
}

main().catch((error) => {
  console.error(error);
  console.log('the pictures are in ' + scratch);
  process.exit(1);
});
