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
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {unzipSync} from 'fflate';

import {launch, readPng, serve} from './page_harness.mjs';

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
// text, waits, shots, and the clipboard's text (a JSON string here); and
// here only, compose "^": text a dead key composes, typed text on the desktop,
// and together <F1> <Space>: keys that reach the page in one go, before the
// program looks again (one after the other on the desktop).
function parseScript(text) {
  const items = [];
  const token = /#[^\n]*|(compose)\s+"([^"]*)"|(clipboard)\s+("(?:[^"\\]|\\.)*")|"((?:[^"\\]|\\.)*)"|<([^>]+)>|(wait)\s+([\d.]+)|(shot)\s+(\S+)|(together)((?:\s+<[^>]+>)+)|(\S+)/g;
  for (const m of text.matchAll(token)) {
    if (m[0].startsWith('#')) continue;
    if (m[1]) items.push({kind: 'composed', text: m[2]});
    else if (m[3]) items.push({kind: 'clipboard', text: JSON.parse(m[4])});
    else if (m[5] !== undefined) items.push({kind: 'text', text: m[5].replace(/\\(.)/g, '$1')});
    else if (m[6] !== undefined) items.push({kind: 'key', name: m[6]});
    else if (m[7]) items.push({kind: 'wait', seconds: Number(m[8])});
    else if (m[9]) items.push({kind: 'shot', name: m[10]});
    else if (m[11]) items.push({kind: 'together', names: [...m[12].matchAll(/<([^>]+)>/g)].map((k) => k[1])});
    else throw new Error('not in a session script: ' + m[0]);
  }
  return items;
}

function nativeScript(items, shots) {
  return items.map((item) => {
    switch (item.kind) {
      case 'text': case 'composed': return '"' + item.text.replace(/[\\"]/g, '\\$&') + '"';
      case 'key': return '<' + item.name + '>';
      case 'together': return item.names.map((name) => '<' + name + '>').join(' ');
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

// --- the page ---------------------------------------------------------------------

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
    } else if (item.kind === 'together') {
      // Events the page makes itself, all in one task: the program, which
      // runs between the browser's tasks, finds them all at its next look.
      const keys = item.names.map(browserKey);
      await typeOne(() => page.evaluate((list) => {
        for (const key of list) {
          document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
            key: key.key, code: key.code, bubbles: true, cancelable: true,
            shiftKey: (key.modifiers & 8) !== 0, ctrlKey: (key.modifiers & 2) !== 0, altKey: (key.modifiers & 1) !== 0,
          }));
        }
      }, keys));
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
    } else if (item.kind === 'composed') {
      // As a Danish layout's dead key and its letter reach the page: a key
      // without text, then the composition the focused field takes.
      for (const character of item.text) {
        await typeOne(async () => {
          await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Dead', code: 'BracketRight'});
          await cdp.send('Input.imeSetComposition', {text: character, selectionStart: 1, selectionEnd: 1});
          await cdp.send('Input.insertText', {text: character});
          await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Dead', code: 'BracketRight'});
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

// The browser keeps Alt-F4 and Print Screen: where the desktop's key strip
// names them, the page's names Alt-F10 and the bar's print button. Those
// two rows of text may differ there, and must.
const StripRows = [436, 472];
const TwinKeyShots = new Set(['system.png', 'values.png', 'model.png', 'help.png', 'imported.png', 'editing.png',
  'pasted.png', 'nothing.png', 'done.png', 'VIMRA001.PNG', 'VIMRA002.PNG', 'composed.png']);

function outsideStrip(picture) {
  const rgba = Buffer.from(picture.rgba);
  rgba.fill(0, StripRows[0] * picture.width * 4, StripRows[1] * picture.width * 4);
  return {...picture, rgba};
}

function samePage(name, page, desktop) {
  if (!TwinKeyShots.has(name)) return samePicture(page, desktop);
  if (samePicture(page, desktop) === '') return 'the strip names the keys the browser keeps';
  return samePicture(outsideStrip(page), outsideStrip(desktop));
}

function comparePictures(what, pictures, shots) {
  for (const [name, picture] of Object.entries(pictures)) {
    const difference = samePage(name, picture, readPng(path.join(shots, name)));
    if (difference) fs.writeFileSync(path.join(shots, 'page-' + name + '.rgba'), picture.rgba);
    check(difference === '', `${what}: ${name} equals the desktop's${difference ? ' (' + difference + ')' : ''}`);
  }
}

// The session played on the desktop in the workspace and into the page, and
// the shots compared; the desktop's land in the scratch folder's NAME.
async function playBoth(what, page, workspace, name, items) {
  const shots = path.join(scratch, name);
  playNative(workspace, items, shots);
  comparePictures(what, await playPage(page, items), shots);
  return shots;
}

function pageFile(page, name) {
  return page.evaluate((n) => {
    const FS = Module.vimraPage.FS;
    let bytes;
    try { bytes = FS.readFile(n); } catch (e) { return null; }
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, name).then((text) => (text === null ? null : Buffer.from(text, 'base64')));
}

function sameBytes(a, b) { return a !== null && b !== null && Buffer.compare(a, b) === 0; }

// The frames of a GIF file, counted by walking its blocks; -1 when it is
// no GIF89a or ends before its trailer.
function gifFrames(bytes) {
  if (bytes.length < 13 || bytes.subarray(0, 6).toString('latin1') !== 'GIF89a') return -1;
  const colourTable = (flags) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  let at = 13 + colourTable(bytes[10]);
  const skipBlocks = () => {
    while (at < bytes.length && bytes[at] !== 0) at += bytes[at] + 1;
    at++;
  };
  let frames = 0;
  while (at < bytes.length) {
    const kind = bytes[at];
    if (kind === 0x3B) return frames;
    if (kind === 0x21) {
      at += 2;
      skipBlocks();
    } else if (kind === 0x2C) {
      at += 10 + colourTable(bytes[at + 9]) + 1;
      skipBlocks();
      frames++;
    } else {
      return -1;
    }
  }
  return -1;
}

async function waitForFile(file) {
  for (let i = 0; i < 500 && !fs.existsSync(file); i++) await new Promise((resolve) => setTimeout(resolve, 20));
  return fs.existsSync(file);
}

// Whether closing the page brings the browser's question; the question is
// answered with staying.
async function asksBeforeClosing(page) {
  let asked = false;
  const answer = async (dialog) => {
    asked = dialog.type() === 'beforeunload';
    await dialog.dismiss();
  };
  page.on('dialog', answer);
  await page.close({runBeforeUnload: true});
  await new Promise((resolve) => setTimeout(resolve, 500));
  page.off('dialog', answer);
  return asked;
}

function message(page) { return page.evaluate(() => document.getElementById('message').textContent); }

// Files as the bar's import takes them, made in the page.
function importFiles(page, files) {
  return page.evaluate((list) => Module.vimraPage.importFiles(
    list.map((f) => new File([Uint8Array.from(atob(f.bytes), (c) => c.charCodeAt(0))], f.name))),
  files.map((f) => ({name: f.name, bytes: Buffer.from(f.bytes).toString('base64')})));
}

function libraryNames(page) {
  return page.evaluate(() => Module.vimraPage.FS.readdir('/vimra/MODELLER'));
}

// A tab whose program has not started (it waits for the workbench).
async function openWaiting(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.setViewport({width: 1024, height: 800});
  await page.goto(url);
  return page;
}

// The classroom: two tabs, a browser that keeps nothing, a full storage,
// the page without its server, composed keys, and whole device pixels.
async function classroom(browser, url, webDirectory) {
  // Two tabs of one browser: the second waits and asks, takes over, and
  // finds what the first stored; neither deletes the other's models.
  let context = await browser.createIncognitoBrowserContext();
  const first = await open(context, url);
  await importFiles(first, [{name: 'TABA.MOD', bytes: 'X := 1\r\n'}]);
  const second = await openWaiting(context, url);
  await until(second, () => !document.getElementById('takeover').hidden, null, StartDeadline);
  const asking = await message(second);
  check(asking.includes('anden fane') && await second.evaluate(() => Module.vimraPage.pictureCount === 0),
        `a second tab waits and asks to take over (${asking})`);
  await second.click('#takeover');
  await until(second, () => Module.vimraPage.pictureCount > 0, null, StartDeadline);
  await until(first, () => document.getElementById('message').textContent.includes('anden fane'), null, KeyDeadline);
  check((await libraryNames(second)).includes('TABA.MOD'), 'the tab that took over finds what the first stored');
  await importFiles(second, [{name: 'TABB.MOD', bytes: 'X := 2\r\n'}]);
  // The first tab stores nothing more.
  await importFiles(first, [{name: 'TABC.MOD', bytes: 'X := 3\r\n'}]);
  await second.close({runBeforeUnload: false});
  await first.close({runBeforeUnload: false});
  const third = await open(context, url);
  const names = await libraryNames(third);
  check(names.includes('TABA.MOD') && names.includes('TABB.MOD') && !names.includes('TABC.MOD'),
        `a third tab finds both tabs' models and nothing from the tab that gave up (${names.filter((n) => n.startsWith('TAB'))})`);
  await context.close();

  // Site data blocked: the bar says so at once, and again for a model put
  // in the library; with nothing unsaved, closing asks nothing.
  context = await browser.createIncognitoBrowserContext();
  let page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'UnknownError'); };
  });
  await page.goto(url);
  await until(page, () => Module.vimraPage && Module.vimraPage.pictureCount > 0, null, StartDeadline);
  const blocked = await message(page);
  check(blocked.startsWith('Browseren lader ikke siden gemme noget'), `blocked site data is said (${blocked})`);
  await importFiles(page, [{name: 'BLOK.MOD', bytes: 'X := 1\r\n'}]);
  check((await message(page)).includes('forsvinder, når siden lukkes'), 'an import with site data blocked says it will not last');
  check(!await asksBeforeClosing(page), 'with nothing unsaved, closing the tab asks nothing');
  await context.close();

  // A full storage: nothing is stored, the bar says why, nothing hangs,
  // and what failed is stored once there is room. The quota is set before
  // the page opens its storage, which keeps the quota it opened with.
  context = await browser.createIncognitoBrowserContext();
  page = await openWaiting(context, 'about:blank');
  const cdp = await page.target().createCDPSession();
  const origin = new URL(url).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1000});
  await page.goto(url);
  await until(page, () => Module.vimraPage && Module.vimraPage.pictureCount > 0, null, StartDeadline);
  await importFiles(page, [{name: 'FULD.MOD', bytes: crypto.randomBytes(6000)}]);
  const full = await message(page);
  check(full.includes('Browserens lager er fuldt') && await page.evaluate(() => Module.vimraPage.storageFailed()),
        `a full storage is said (${full})`);
  await cdp.send('Storage.overrideQuotaForOrigin', {origin});
  await importFiles(page, [{name: 'PLADS.MOD', bytes: 'X := 1\r\n'}]);
  await reload(page);
  const kept = await libraryNames(page);
  check(kept.includes('FULD.MOD') && kept.includes('PLADS.MOD'), 'what a full storage refused is stored once there is room');
  await context.close();

  // Dead keys: ^ (the power operator), é, ü and ~ composed into MODEL.
  context = await browser.createIncognitoBrowserContext();
  page = await open(context, url);
  const workspace = path.join(scratch, 'composed-workspace');
  prepareWorkspace(workspace);
  const shots = path.join(scratch, 'composed');
  const session = parseScript('<Space> "m" "m" "r" "Y := 2" compose "^" "3  // " compose "éü~" shot composed.png');
  playNative(workspace, session, shots);
  comparePictures('composed keys', await playPage(page, session), shots);
  // Shift-Tab leaves the program for the bar's buttons.
  const keys = await page.target().createCDPSession();
  await keys.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Tab', code: 'Tab', modifiers: Modifiers.Shift});
  await keys.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Tab', code: 'Tab', modifiers: Modifiers.Shift});
  check(await page.evaluate(() => !!document.activeElement.closest('#bar')), 'Shift-Tab reaches the bar');

  // Whole device pixels for each of the program's pixels, at any size and
  // pixel density.
  for (const [width, height, deviceScaleFactor] of [[1024, 800, 1], [1000, 700, 1.5], [700, 560, 2], [1366, 768, 1.25]]) {
    await page.setViewport({width, height, deviceScaleFactor});
    await new Promise((resolve) => setTimeout(resolve, 200));
    const scale = await page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return [box.width * devicePixelRatio / 640, box.height * devicePixelRatio / 480];
    });
    const whole = scale.every((s) => Math.abs(s - Math.round(s)) < 0.01 && s >= 1);
    check(whole, `at ${width} x ${height} (${deviceScaleFactor}) the canvas is ${scale.map((s) => s.toFixed(3)).join(' x ')} device pixels a pixel`);
  }

  // A touch brings the row of keys, whose keys reach the program (Esc
  // leaves the title screen) and leave the keys with the program.
  await page.close({runBeforeUnload: false});
  page = await context.newPage();
  await page.setViewport({width: 1024, height: 800, hasTouch: true});
  await page.goto(url);
  await until(page, () => Module.vimraPage && Module.vimraPage.pictureCount > 0, null, StartDeadline);
  await page.touchscreen.tap(512, 500);
  await until(page, () => !document.getElementById('touchkeys').hidden, null, KeyDeadline);
  const before = await page.evaluate(() => Module.vimraPage.pictureCount);
  const esc = await page.$('#touchkeys [data-key="Esc"]');
  const box = await esc.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await until(page, (n) => Module.vimraPage.pictureCount > n, before, KeyDeadline);
  check(await page.evaluate(() => document.activeElement.id === 'keys'), 'a key of the touch row reaches the program');
  await context.close();

  // A model shared as a link: the bar's button puts it on the clipboard;
  // a browser of another storage opening it sees the texts and keeps the
  // model under the name it chooses, byte for byte; nothing else is kept.
  context = await browser.createIncognitoBrowserContext();
  await context.overridePermissions(new URL(url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  page = await open(context, url);
  await page.select('#models', 'fald');
  await page.click('#share');
  await until(page, () => document.getElementById('message').textContent.includes('kopieret'), null, KeyDeadline);
  const link = await page.evaluate(() => navigator.clipboard.readText());
  const sharedBytes = {};
  for (const extension of ['mod', 'vrd', 'par']) sharedBytes[extension] = await pageFile(page, '/vimra/MODELLER/fald.' + extension);
  await context.close();
  check(link.includes('#model=') && link.length < 4000, `the link carries the model in its fragment (${link.length} characters)`);
  context = await browser.createIncognitoBrowserContext();
  page = await open(context, link);
  const shownTexts = await page.evaluate(() => !document.getElementById('shared').hidden &&
                                               document.getElementById('sharedtexts').textContent);
  const modelText = sharedBytes.mod.toString('latin1').split('\r\n').find((line) => /^[ -~]+$/.test(line) && line.trim());
  check(shownTexts && shownTexts.includes('MODEL') && shownTexts.includes(modelText),
        `opening the link shows the model's texts (${JSON.stringify(modelText)})`);
  check(!(await libraryNames(page)).some((n) => n.toUpperCase().startsWith('DELT')), 'nothing is kept before the name is given');
  await page.$eval('#sharedname', (field) => { field.value = ''; });
  await page.type('#sharedname', 'DELT');
  await page.click('#sharedkeep');
  await until(page, () => document.getElementById('message').textContent.includes('som DELT'), null, KeyDeadline);
  await reload(page);
  let same = true;
  for (const extension of ['mod', 'vrd', 'par'])
    same = same && sameBytes(await pageFile(page, '/vimra/MODELLER/DELT.' + extension), sharedBytes[extension]);
  check(same && await page.evaluate(() => document.getElementById('shared').hidden && location.hash === ''),
        'the shared model is kept under the chosen name, byte for byte, and the link is spent');
  await context.close();

  // Offline: after one visit the page starts without its server.
  const server = await serve(webDirectory);
  const offlineUrl = `http://127.0.0.1:${server.address().port}/index.html?test`;
  context = await browser.createIncognitoBrowserContext();
  page = await open(context, offlineUrl);
  await page.evaluate(() => navigator.serviceWorker.ready);
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await reload(page);
  check(await page.evaluate(() => Module.vimraPage.pictureCount > 0), 'the page starts again without its server');
  await context.close();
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

// The spring's animation as a GIF from GRAF, before any drawing: as far as
// the graph's time axis goes.
const GifSession = parseScript(`
  <Space> "m" <Right> <F9> <Right> <Enter> <Left> "g" <Ctrl-G> shot gif.png
`);

// FJEDER's animation beside its graph (Ctrl-A), and over the whole screen
// (F12). The paced drawing goes by the browser's clock, the desktop's by a
// virtual one, so a SPACE pressed during the run stops the two at steps
// that differ; here the drawing stops where both stop alike: at its first
// step, SPACE coming with F1, and at its end, T given a range that ends the
// run after 50 steps. F12 pressed during the second run comes at a step of
// its own in the page; the screen it fills stands alike once the run ends.
const AnimationStart = `<Space> "m" <Right> <F9> <Right> <Enter> <Left>`;
const AnimationSession = parseScript(`
  ${AnimationStart} "v" "r" <PgDn> <End> <Enter> "T := 0 [.. 1]" <Esc>
  <Home> "g" <Ctrl-A> shot animation-shown.png
  together <F1> <Space> wait 1 shot animation-first-step.png
  <Space> wait 2 shot animation-ended.png
  <F12> shot animation-filled.png <F12> shot animation-beside.png
  <F1> wait 0.2 <F12> wait 2 shot animation-filled-running.png <F12> shot animation-graph-again.png
`);

// GRAF with the animation hidden and shown: the page's own keys (Ctrl-A on
// a page that has lost the key field, the touch row's Ctrl and a typed a)
// must show the same.
const AnimationKeysSession = parseScript(`${AnimationStart} "g" shot keys-graph.png`);
const AnimationShown = parseScript('<Ctrl-A> shot keys-shown.png');

// A model whose animation text has errors, LODFEJL (below FALD in the
// library's columns): the window lists them, and the graph draws alone.
const BadAnimation = '// Et lod uden sin fjeder.\r\nVINDUE [-0.4 .. 0.4], [-0.8 .. 0.05]\r\n' +
                     'KUGLE 0, -0.5 - X\r\nPIL 0.1, -0.5 - X, 0, -V / 4, LILLA\r\n';
const BadAnimationSession = parseScript(`
  <Space> "m" <Right> <F9> <Down> <Enter> <Left> "g" <Ctrl-A> shot animation-errors.png <F1> wait 2 shot animation-errors-graph.png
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

// The animation in a browser context of its own (its library gets a model
// more); the desktop plays each session in a workspace alike.
async function animation(browser, url) {
  const context = await browser.createIncognitoBrowserContext();
  const workspace = path.join(scratch, 'animation-workspace');
  prepareWorkspace(workspace);
  const downloads = path.join(scratch, 'animation-downloads');
  fs.mkdirSync(downloads);
  const page = await open(context, url, downloads);
  // Ctrl-A is the page's "select all" too: the page gives it to the
  // program even when the key field has lost the keys, and selects nothing.
  const shots = path.join(scratch, 'animation-keys');
  playNative(workspace, AnimationKeysSession.concat(AnimationShown), shots);
  comparePictures('GRAF before Ctrl-A', await playPage(page, AnimationKeysSession), shots);
  const cdp = await page.target().createCDPSession();
  const typed = async (send) => {
    const before = await page.evaluate(() => Module.vimraPage.pictureCount);
    await send();
    await until(page, (n) => Module.vimraPage.pictureCount > n, before, KeyDeadline);
    return canvasPicture(page, true);
  };
  await page.evaluate(() => document.activeElement.blur());
  const shown = await typed(() => press(cdp, browserKey('Ctrl-A')));
  const selected = await page.evaluate(() => String(window.getSelection()));
  comparePictures('Ctrl-A on the page', {'keys-shown.png': shown}, shots);
  check(selected === '', `Ctrl-A selects nothing on the page (${JSON.stringify(selected)})`);

  // The touch row: Ctrl, then an a from the tablet's keyboard, hides the
  // animation and shows it again, and Ctrl is let go after each.
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 500, y: 400}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  const ctrlA = () => typed(async () => {
    await page.click('#touchkeys [data-latch="ctrl"]');
    await cdp.send('Input.insertText', {text: 'a'});
  });
  const hidden = await ctrlA();
  const letGo = await page.evaluate(() => document.querySelector('#touchkeys [data-latch="ctrl"]').getAttribute('aria-pressed'));
  comparePictures('the touch row\'s Ctrl and a', {'keys-graph.png': hidden, 'keys-shown.png': await ctrlA()}, shots);
  check(letGo === 'false', 'the touch row lets Ctrl go after the a');

  // The bar's download of the model takes its animation text with it.
  await page.select('#models', 'fjeder');
  await page.click('#export');
  const zip = path.join(downloads, 'fjeder.zip');
  const exported = await waitForFile(zip) ? unzipSync(fs.readFileSync(zip)) : {};
  check(exported['fjeder.ani'] && sameBytes(Buffer.from(exported['fjeder.ani']),
                                            fs.readFileSync(path.join(source, 'data/models/fjeder.ani'))),
        `fjeder.zip holds fjeder.ani as it is (${Object.keys(exported)})`);

  // A text with errors comes in with its model by the bar's import.
  const bad = Object.fromEntries(['mod', 'vrd', 'par'].map((extension) =>
    [extension, fs.readFileSync(path.join(source, 'data/models/fjeder.' + extension))]));
  bad.vrd = Buffer.concat([bad.vrd, Buffer.from('T := 0 [.. 1]\r\n')]);
  bad.ani = Buffer.from(BadAnimation, 'latin1');
  const files = Object.entries(bad).map(([extension, bytes]) => ({name: 'lodfejl.' + extension, bytes}));
  await importFiles(page, files);
  const taken = await message(page);
  check(taken.includes('lodfejl.ani'), `the bar's import takes a model's animation text (${taken})`);
  for (const file of files) fs.writeFileSync(path.join(workspace, 'MODELLER', file.name), file.bytes);
  await reload(page);
  await playBoth('an animation text with errors', page, workspace, 'animation-errors', BadAnimationSession);

  // Last, since it leaves FJEDER's values changed and unsaved.
  await reload(page);
  await playBoth('the animation', page, workspace, 'animation', AnimationSession);
  await context.close();
}

async function main() {
  const server = await serve(webDirectory);
  const url = `http://127.0.0.1:${server.address().port}/index.html?test`;
  const browser = await launch(scratch);
  const workspace = path.join(scratch, 'workspace');
  prepareWorkspace(workspace);
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  try {
    // 1. The session, pixel for pixel.
    let page = await open(browser, url, downloads);
    const title = await page.evaluate(() => Module.vimraPage.firstWait);
    console.log(`the title screen stood after ${Math.round(title)} ms`);
    let shots = await playBoth('the session', page, workspace, 'work', WorkSession);

    // The same page opened from the disk, where it takes the build that
    // fetches nothing.
    const fromDisk = await open(browser, 'file://' + path.join(webDirectory, 'index.html') + '?test');
    comparePictures('opened from the disk', {'title.png': await canvasPicture(fromDisk, true)}, shots);
    await fromDisk.close();

    // TABEL's rows as the spreadsheet gets them, their numbers too.
    check(sameBytes(await pageFile(page, '/vimra/MODELLER/TABEL01.CSV'),
                    fs.readFileSync(path.join(workspace, 'MODELLER', 'TABEL01.CSV'))),
          "TABEL's TABEL01.CSV equals the desktop's");

    // 2. The saved model in the browser's storage, exported byte for byte
    // in one zip file by the bar's button, which means the model just saved.
    await page.evaluate(() => Module.vimraPage.synced());
    const stored = await page.evaluate(() => document.getElementById('message').textContent);
    check(stored === 'Gemt i browseren: ny.mod, ny.vrd, ny.par.', `the bar says the save is stored in the browser (${stored})`);
    await page.click('#export');
    const zip = path.join(downloads, 'ny.zip');
    const exported = await waitForFile(zip) ? unzipSync(fs.readFileSync(zip)) : {};
    for (const extension of ['mod', 'vrd', 'par']) {
      const desktop = fs.readFileSync(path.join(workspace, 'MODELLER', 'ny.' + extension));
      const file = exported['ny.' + extension];
      check(file && sameBytes(Buffer.from(file), desktop), `ny.zip's ny.${extension} equals the desktop's`);
    }

    // The page's print button: the screen as the settings' printer prints
    // it (PostScript), offered as a download.
    await page.click('#print');
    const print = path.join(downloads, 'udskrift.ps');
    check(await waitForFile(print) && fs.readFileSync(print).subarray(0, 2).toString() === '%!',
          'a print is offered as PostScript');

    // 3. After a reload NY is still there; the exported zip comes back in
    // as it went out, and an old model comes in by the file picker and loads.
    await reload(page);
    const fixtures = path.join(here, 'fixtures');
    const oldFiles = ['GAMMEL.VRD', 'GAMMEL.MOD', 'GAMMEL.PAR'];
    const picker = await page.$('#import');
    await page.evaluate(() => Module.vimraPage.FS.unlink('/vimra/MODELLER/ny.par'));
    await picker.uploadFile(zip);
    await until(page, () => document.getElementById('message').textContent.startsWith('Lagt i'), null, KeyDeadline);
    check(sameBytes(await pageFile(page, '/vimra/MODELLER/ny.par'),
                    fs.readFileSync(path.join(workspace, 'MODELLER', 'ny.par'))), 'the zip file imports as it was exported');
    // A file far larger than a model's says that its size is the reason.
    const large = path.join(scratch, 'STOR.MOD');
    fs.writeFileSync(large, Buffer.alloc(70 * 1024, 0x20));
    await picker.uploadFile(large);
    await until(page, () => document.getElementById('message').textContent.includes('STOR.MOD'), null, KeyDeadline);
    const tooLarge = await page.evaluate(() => document.getElementById('message').textContent);
    check(tooLarge.includes('for stor') && tooLarge.includes('70 KB'), `a 70 KB .mod is refused for its size (${tooLarge})`);
    await picker.uploadFile(...oldFiles.map((f) => path.join(fixtures, f)));
    await until(page, () => (Module.vimraPage.FS.readdir('/vimra/MODELLER').includes('GAMMEL.PAR')), null,
                KeyDeadline);
    for (const f of oldFiles) fs.copyFileSync(path.join(fixtures, f), path.join(workspace, 'MODELLER', f));
    shots = await playBoth('after the reload', page, workspace, 'import', ImportSession);

    // 4. A model that never stops (the spring runs on for ever): the page
    // answers and draws while it runs, and SPACE stops it.
    await reload(page);
    shots = await playBoth('the spring', page, workspace, 'spring', SpringSession);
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

    // A hidden tab's paced run waits for the tab to be seen again (its
    // timers would let it crawl), then goes on, and the bar says so.
    const seen = (state) => page.evaluate((value) => {
      Object.defineProperty(document, 'visibilityState', {value, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    await press(cdp, browserKey('F1'));
    await new Promise((resolve) => setTimeout(resolve, 300));
    await seen('hidden');
    await new Promise((resolve) => setTimeout(resolve, 300));
    const hiddenFrom = await count();
    await new Promise((resolve) => setTimeout(resolve, 700));
    const hiddenTo = await count();
    await seen('visible');
    await new Promise((resolve) => setTimeout(resolve, 500));
    const shownAgain = await count();
    const pausedText = await page.evaluate(() => document.getElementById('message').textContent);
    check(hiddenTo[0] === hiddenFrom[0] && shownAgain[0] > hiddenTo[0] && pausedText.includes('pause'),
          `a paced run pauses while the tab is hidden and goes on when it is seen ` +
          `(${hiddenTo[0] - hiddenFrom[0]} frames hidden, ${shownAgain[0] - hiddenTo[0]} after; ${pausedText})`);
    await press(cdp, browserKey('Space'));

    // GRAF's Ctrl-G: the spring's GIF in the library and as a download,
    // the desktop's byte for byte.
    await reload(page);
    shots = await playBoth('the GIF', page, workspace, 'gif', GifSession);
    const gifFile = path.join(downloads, 'FJEDER.GIF');
    const desktopGif = fs.readFileSync(path.join(workspace, 'MODELLER', 'FJEDER.GIF'));
    const offeredGif = await waitForFile(gifFile) ? fs.readFileSync(gifFile) : null;
    const frames = offeredGif ? gifFrames(offeredGif) : -1;
    check(offeredGif !== null && frames > 10,
          `Ctrl-G in GRAF offers FJEDER.GIF for download, a GIF89a of ${frames} frames`);
    // The browser's own decoder plays it: every frame, over and over.
    const played = offeredGif && await page.evaluate(async (base64) => {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const decoder = new ImageDecoder({data, type: 'image/gif'});
      await decoder.tracks.ready;
      await decoder.completed;
      const track = decoder.tracks.selectedTrack;
      const last = await decoder.decode({frameIndex: track.frameCount - 1});
      const played = {frames: track.frameCount, loops: track.repetitionCount === Infinity,
                      width: last.image.displayWidth};
      last.image.close();
      return played;
    }, offeredGif.toString('base64'));
    check(played && played.frames === frames && played.loops && played.width === 640,
          `Chromium decodes the GIF's ${played && played.frames} frames of 640 pixels, looping`);
    check(sameBytes(offeredGif, desktopGif) && sameBytes(await pageFile(page, '/vimra/MODELLER/FJEDER.GIF'), desktopGif),
          "the GIF downloaded and the one in the browser's library equal the desktop's");

    // The animation beside the graph and over the screen.
    await animation(browser, url);

    // 5. Closing the page with unsaved work keeps it as GENDANNET, and the
    // next start says so.
    await reload(page);
    shots = path.join(scratch, 'unsaved');
    playNative(workspace, UnsavedSession.concat([{kind: 'key', name: 'Close'}]), shots);
    comparePictures('unsaved work', await playPage(page, UnsavedSession), shots);
    check(await asksBeforeClosing(page), 'closing the tab with unsaved work asks first');
    await page.close({runBeforeUnload: false});
    page = await open(browser, url);
    shots = await playBoth('the next start', page, workspace, 'notice', NoticeSession);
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
    shots = await playBoth('the clipboard', page, pictureWorkspace, 'clipboard', ClipboardSession);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied === PastedText.trimEnd(), `Ctrl-Ins puts the text on the browser's clipboard (${JSON.stringify(copied)})`);
    for (const name of ['VIMRA001.PNG', 'VIMRA002.PNG']) {
      const file = path.join(pictures, name);
      const difference = await waitForFile(file) ? samePage(name, readPng(file), readPng(path.join(pictureWorkspace, name)))
                                                 : 'no download';
      check(difference === '', `${name} is offered for download and equals the desktop's${difference ? ' (' + difference + ')' : ''}`);
    }
    await context.close();

    // 7. The classroom's browser, a browser of its own.
    const classBrowser = await launch(scratch);
    try {
      await classroom(classBrowser, url, webDirectory);
    } finally {
      await classBrowser.close();
    }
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
