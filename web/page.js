// The page's side of the browser build, run before the program (--pre-js):
// the workspace in the browser's storage, the canvas, the keys, downloads,
// and the bar of import, export and printing above the canvas.
(function () {
  'use strict';
  const Workspace = '/vimra';
  const Seed = '/seed';  // the workspace as prepare-workspace lays it out
  const PrinterFile = '/printer/udskrift.prn';

  let events = [];
  let capturePending = true;
  let syncing = false;
  let syncAgain = false;
  let syncWaiters = [];
  let dirty = false;
  let started = false;
  let hidden = false;
  let canvas = null;
  let context = null;
  let picture = {width: 0, height: 0, aspect: 1};

  const page = {
    testing: /[?&]test\b/.test(location.search),
    waitCount: 0,
    presentCount: 0,
    busyCount: 0,
    pictureCount: 0,
    lastPicture: null,
    firstWait: null,
  };
  Module.vimraPage = page;

  // --- storage --------------------------------------------------------------

  // One write-through for whatever the program writes in one go (a model's
  // three files and the note): the browser may end a closing page before a
  // second one could start.
  let syncQueued = false;
  function sync() {
    if (syncQueued) return;
    syncQueued = true;
    queueMicrotask(() => {
      syncQueued = false;
      startSync();
    });
  }

  function startSync() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    const taken = new Set(written);
    FS.syncfs(false, (error) => {
      if (error) say('Modellerne kunne ikke gemmes i browseren: ' + error);
      else taken.forEach((path) => written.delete(path));
      syncing = false;
      if (syncAgain) {
        syncAgain = false;
        startSync();
        return;
      }
      const waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach((resolve) => resolve());
    });
  }
  // The files written since the last write-through, put in storage in one
  // transaction begun at once: a page being closed gets no later turn, and
  // a full write-through first reads what the storage holds.
  const written = new Set();
  function storeNow() {
    const db = IDBFS.dbs[Workspace];
    if (!db || written.size === 0) return;
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    for (const path of written) {
      IDBFS.loadLocalEntry(path, (error, entry) => { if (!error) store.put(entry, path); });
    }
    if (transaction.commit) transaction.commit();
  }

  // Resolves once everything written so far is in the browser's storage.
  page.synced = () => new Promise((resolve) => {
    if (!syncing && !syncQueued) return resolve();
    syncWaiters.push(resolve);
  });

  function inWorkspace(path) { return path === Workspace || path.startsWith(Workspace + '/'); }

  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }

  // What is there already is kept, so a user's models and settings survive.
  function copyMissing(from, to) {
    if (!exists(to)) FS.mkdir(to);
    for (const name of FS.readdir(from)) {
      if (name === '.' || name === '..') continue;
      const source = from + '/' + name;
      const target = to + '/' + name;
      if (FS.isDir(FS.stat(source).mode)) copyMissing(source, target);
      else if (!exists(target)) FS.writeFile(target, FS.readFile(source));
    }
  }

  function startWorkspace() {
    ENV.VIMRA_DISPLAY = 'window';
    ENV.VIMRA_PRINTER = PrinterFile;
    FS.mkdir('/printer');
    FS.mkdir(Workspace);
    FS.mount(IDBFS, {}, Workspace);
    addRunDependency('vimra-workspace');
    whenWorkspaceFree(() => FS.syncfs(true, (error) => {
      if (error) say('Browserens lager kunne ikke læses: ' + error);
      copyMissing(Seed, Workspace);
      FS.chdir(Workspace);
      FS.trackingDelegate.onWriteToFile = (path) => {
        if (!inWorkspace(path)) return;
        dirty = true;
        written.add(path);
      };
      FS.trackingDelegate.onCloseFile = (path) => {
        if (path === PrinterFile) setTimeout(offerPrint, 0);
        if (dirty) {
          dirty = false;
          sync();
        }
      };
      const changed = (path) => { if (inWorkspace(path)) sync(); };
      FS.trackingDelegate.onDeletePath = changed;
      // A user's work is written under a new name and renamed: the name it
      // ends under is what the storage must get.
      // A rename is told with the names as the program gave them, which may
      // be relative to its current directory.
      const absolute = (name) => {
        const parts = [];
        for (const part of ((name.startsWith('/') ? '' : FS.cwd() + '/') + name).split('/')) {
          if (part === '..') parts.pop();
          else if (part !== '' && part !== '.') parts.push(part);
        }
        return '/' + parts.join('/');
      };
      FS.trackingDelegate.onMovePath = (from, to) => {
        to = absolute(to);
        if (written.delete(absolute(from)) && inWorkspace(to)) written.add(to);
        changed(to);
      };
      FS.trackingDelegate.onMakeDirectory = changed;
      sync();
      removeRunDependency('vimra-workspace');
    }));
  }

  // One tab of the site works in the browser's storage at a time, as one
  // workbench in a home directory: a second one's copy of the workspace
  // would be written over the first one's models. The lock goes with the
  // page that holds it.
  function whenWorkspaceFree(start) {
    if (!navigator.locks) return start();
    navigator.locks.request('vimra-workspace', {ifAvailable: true}, (lock) => {
      if (!lock) {
        say('Vimra II kører allerede i et andet faneblad.');
        return undefined;
      }
      start();
      return new Promise(() => {});
    });
  }
  Module.preRun = [].concat(Module.preRun || [], [startWorkspace]);
  Module.onRuntimeInitialized = () => {
    started = true;
    page.FS = FS;
    listModels();
  };
  Module.onExit = () => {
    // The keys are the browser's again: F5 starts the program anew.
    window.removeEventListener('keydown', onKeyDown);
    say('Vimra II er afsluttet. Genindlæs siden (F5) for at starte igen.');
  };

  // --- the picture ----------------------------------------------------------

  function fit() {
    if (!canvas || picture.width === 0) return;
    // The room below the bar, which may take two lines on a narrow page.
    const room = document.getElementById('screen');
    const width = room.clientWidth;
    const height = room.clientHeight;
    const proportion = picture.width * picture.aspect / picture.height;
    let w = width;
    let h = Math.round(width / proportion);
    if (h > height) {
      h = height;
      w = Math.round(height * proportion);
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }

  page.present = (rgba, width, height, aspect) => {
    if (!canvas) {
      canvas = document.getElementById('canvas');
      // A test reads every picture back.
      context = canvas.getContext('2d', {alpha: false, willReadFrequently: page.testing});
    }
    if (picture.width !== width || picture.height !== height || picture.aspect !== aspect) {
      canvas.width = width;
      canvas.height = height;
      picture = {width, height, aspect};
      fit();
    }
    page.presentCount++;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
  };

  // The program waits: a test reads the picture as it stands then.
  // The program is busy and gives the browser its turn.
  page.busy = () => { page.busyCount++; };

  page.waiting = () => {
    page.waitCount++;
    if (page.firstWait === null) page.firstWait = performance.now();
    if (capturePending && page.testing && context) {
      page.lastPicture = context.getImageData(0, 0, canvas.width, canvas.height).data;
      page.pictureCount++;
    }
    capturePending = false;
  };

  // --- keys -----------------------------------------------------------------

  const Names = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End',
    PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del', Enter: 'Enter', Escape: 'Esc',
    Backspace: 'Backspace', Tab: 'Tab',
  };
  for (let i = 1; i <= 12; i++) Names['F' + i] = 'F' + i;

  page.nextEvent = () => {
    if (events.length === 0) return 0;
    const event = events.shift();
    if (event[0] === 'K' || event[0] === 'T') capturePending = true;
    return allocateUTF8(event);
  };

  // A paste key waits here, and every key after it, until the browser's
  // paste event has brought the text it pastes: the program reads the
  // clipboard as it acts on the key. A browser that pastes nothing (no
  // text, permission refused, no paste on that key) is given a while.
  const PasteWait = 500;  // milliseconds
  // The program reads no more than a model text holds; this only keeps a
  // huge clipboard out of its memory.
  const LongestPaste = 65536;
  const held = [];
  function post(event, pastes) {
    const item = {event, text: pastes ? null : undefined};
    held.push(item);
    if (pastes) setTimeout(() => pasted(item, ''), PasteWait);
    release();
  }
  function pasted(item, text) {
    if (item.text !== null) return;
    item.text = text.slice(0, LongestPaste);
    release();
  }
  function release() {
    while (held.length && held[0].text !== null) {
      const item = held.shift();
      if (item.text !== undefined) events.push('V' + item.text);
      events.push(item.event);
    }
  }

  function onKeyDown(e) {
    if (e.target && e.target.closest && e.target.closest('#bar')) return;
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (altGraph ? 8 : 0);
    // The browser keeps F1, F5, F11, Alt, Tab and Backspace to itself
    // unless told otherwise: the page is the program's window. Ctrl-C,
    // Ctrl-V and Shift-Ins still reach the program as keys, and go on to the
    // browser's copy and paste.
    const pastes = !e.altKey && ((e.ctrlKey && e.code === 'KeyV') || (e.shiftKey && !e.ctrlKey && e.key === 'Insert'));
    const copies = e.ctrlKey && !e.altKey && e.code === 'KeyC';
    // A Mac pastes on Cmd-V, and there that is the program's Ctrl-V.
    const macPaste = e.metaKey && !e.ctrlKey && !e.altKey && e.code === 'KeyV';
    if (macPaste) {
      post('K2 V', true);
      return;
    }
    if (!pastes && !copies) e.preventDefault();
    if (e.key === 'PrintScreen') return;
    const named = Names[e.key];
    if (named) {
      post('K' + modifiers + ' ' + named, pastes);
      return;
    }
    const letterOrDigit = /^(Key[A-Z]|Digit[0-9])$/.test(e.code);
    const national = altGraph || (e.ctrlKey && e.altKey);
    if (letterOrDigit && (e.ctrlKey || e.altKey) && !national) {
      post('K' + modifiers + ' ' + e.code.slice(-1), pastes);
      return;
    }
    if ([...e.key].length === 1 && (national || !(e.ctrlKey || e.altKey))) post('T' + e.key);
  }
  window.addEventListener('keydown', onKeyDown);
  // Some systems hand a page Print Screen only as it is let go.
  window.addEventListener('keyup', (e) => {
    if (e.key === 'Alt' || e.key === 'F10') e.preventDefault();
    if (e.key === 'PrintScreen' && !(e.target && e.target.closest && e.target.closest('#bar'))) post('P');
  });
  // A paste the browser makes without a paste key of the program's (its
  // menu, or into the bar) is not the program's.
  document.addEventListener('paste', (e) => {
    const item = held.find((i) => i.text === null);
    if (!item) return;
    e.preventDefault();
    pasted(item, (e.clipboardData && e.clipboardData.getData('text/plain')) || '');
  });

  // 1 once the text is on the browser's clipboard, 0 when the browser
  // refused it.
  const ClipboardWait = 2000;  // milliseconds
  page.writeClipboard = async (text) => {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      try {
        await Promise.race([navigator.clipboard.writeText(text),
          new Promise((resolve, reject) => setTimeout(reject, ClipboardWait))]);
        return 1;
      } catch (e) {
        // A page without the clipboard's permission may still copy.
      }
    }
    const put = (e) => {
      e.clipboardData.setData('text/plain', text);
      e.preventDefault();
    };
    document.addEventListener('copy', put);
    try {
      return document.execCommand('copy') ? 1 : 0;
    } catch (e) {
      return 0;
    } finally {
      document.removeEventListener('copy', put);
    }
  };

  // Closing the tab is a wish to leave; the browser waits for nothing then,
  // so the model is kept as soon as the page is hidden.
  function visibility(nowHidden) {
    if (!started || nowHidden === hidden) return;
    hidden = nowHidden;
    Module._vimra_page_visibility(hidden ? 1 : 0);
    if (hidden) storeNow();
  }
  document.addEventListener('visibilitychange', () => visibility(document.visibilityState === 'hidden'));
  window.addEventListener('pagehide', () => visibility(true));

  // --- downloads, import, export, print ---------------------------------------

  // bytes: an array of bytes, or a Blob.
  page.download = (name, bytes) => {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };

  function say(text) {
    const line = document.getElementById('message');
    if (line) line.textContent = text;
  }

  function offerPrint() {
    if (!exists(PrinterFile)) return;
    const bytes = FS.readFile(PrinterFile);
    FS.unlink(PrinterFile);
    if (bytes.length === 0) return;
    const postScript = bytes[0] === 0x25 && bytes[1] === 0x21;  // "%!"
    page.download(postScript ? 'udskrift.ps' : 'udskrift.prn', bytes);
    say('Udskriften er hentet ned som ' + (postScript ? 'udskrift.ps' : 'udskrift.prn') + '.');
  }

  // A picture print: the browser makes the PNG from the program's RGBA.
  page.offerPicture = (name, rgba, width, height) => new Promise((resolve) => {
    const paper = document.createElement('canvas');
    paper.width = width;
    paper.height = height;
    paper.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    paper.toBlob((png) => {
      if (!png) {
        say('Billedet kunne ikke laves.');
        return resolve(0);
      }
      page.download(name, png);
      say('Billedet er hentet ned som ' + name + '.');
      resolve(1);
    }, 'image/png');
  });

  function library() {
    // MODELBIBL in the settings names it; the example settings say MODELLER.
    const path = Workspace + '/MODELLER';
    if (!exists(path)) FS.mkdir(path);
    return path;
  }

  const ModelFile = /^([^/\\]+)\.(mod|vrd|par)$/i;
  // The settings, which the program reads as it starts.
  const SettingsFile = /^vimraii\.set$/i;

  function listModels() {
    const choice = document.getElementById('models');
    if (!choice) return;
    const names = new Map();
    for (const file of FS.readdir(library())) {
      const match = ModelFile.exec(file);
      if (match && !/par/i.test(match[2])) names.set(match[1].toUpperCase(), match[1]);
    }
    const wanted = choice.value;
    choice.textContent = '';
    for (const key of [...names.keys()].sort()) {
      const option = document.createElement('option');
      option.value = option.textContent = names.get(key);
      choice.appendChild(option);
    }
    if (names.has(wanted.toUpperCase())) choice.value = names.get(wanted.toUpperCase());
  }
  page.listModels = listModels;

  // The model's files exactly as the library holds them, each a download.
  page.exportModel = (name) => {
    const files = FS.readdir(library()).filter((file) => {
      const match = ModelFile.exec(file);
      return match && match[1].toUpperCase() === name.toUpperCase();
    });
    for (const file of files) page.download(file, FS.readFile(library() + '/' + file));
    say(files.length ? 'Hentet ned: ' + files.join(', ') + '.' : 'Modellen ' + name + ' findes ikke.');
  };

  // A model's text fits in 2000 bytes; anything much larger is no model.
  const LargestImport = 65536;

  page.importFiles = async (fileList) => {
    const taken = [];
    const refused = [];
    let settings = false;
    for (const file of fileList) {
      const isSettings = SettingsFile.test(file.name);
      if (!(isSettings || ModelFile.test(file.name)) || file.size > LargestImport) {
        refused.push(file.name);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      const directory = isSettings ? Workspace : library();
      // One file of a name whatever its case, as the program looks names up.
      for (const old of FS.readdir(directory))
        if (old.toUpperCase() === file.name.toUpperCase()) FS.unlink(directory + '/' + old);
      FS.writeFile(directory + '/' + (isSettings ? 'VIMRAII.SET' : file.name), bytes);
      if (isSettings) settings = true;
      else taken.push(file.name);
    }
    sync();
    listModels();
    let text = taken.length ? 'Lagt i modelbiblioteket: ' + taken.join(', ') + '. Hent modellen i DISK med F9.' : '';
    if (settings) text += (text ? ' ' : '') + 'Indstillingerne (VIMRAII.SET) gælder, når siden genindlæses.';
    if (refused.length) {
      text += (text ? ' ' : '') + 'Ikke en model (.mod, .vrd eller .par) eller VIMRAII.SET: ' + refused.join(', ') + '.';
    }
    say(text);
    await page.synced();
  };

  function wireBar() {
    // The page resized, or the bar's message took another line.
    new ResizeObserver(fit).observe(document.getElementById('screen'));
    const input = document.getElementById('import');
    input.addEventListener('change', () => {
      page.importFiles([...input.files]).then(() => { input.value = ''; });
    });
    document.getElementById('export').addEventListener('click', () => {
      const name = document.getElementById('models').value;
      if (name) page.exportModel(name);
    });
    const models = document.getElementById('models');
    models.addEventListener('focus', listModels);
    models.addEventListener('change', () => models.blur());
    document.getElementById('print').addEventListener('click', () => post('P'));
    window.addEventListener('dragover', (e) => e.preventDefault());
    window.addEventListener('drop', (e) => {
      e.preventDefault();
      if (e.dataTransfer) page.importFiles([...e.dataTransfer.files]);
    });
    // A button clicked keeps the focus; the keys belong to the program.
    for (const button of document.querySelectorAll('#bar button'))
      button.addEventListener('click', () => button.blur());
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wireBar);
  else wireBar();
})();
