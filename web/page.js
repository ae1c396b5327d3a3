// The page's side of the browser build, run before the program (--pre-js):
// the workspace in the browser's storage, one tab at a time, the canvas, the
// keys (the keyboard, composed text and the touch row), downloads, and the
// bar of import, export and printing above the canvas.
(function () {
  'use strict';
  const Workspace = '/vimra';
  const Seed = '/seed';  // the workspace as prepare-workspace lays it out
  const PrinterFile = '/printer/udskrift.prn';
  // Every tab of the page at this address shares the storage; one of them
  // at a time holds the workbench.
  const LockName = 'vimra-arbejdsbord';

  let events = [];
  let capturePending = true;
  let started = false;
  let hidden = false;
  // Another tab took the workbench over: this one neither stores nor types.
  let givenUp = false;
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

  // The bar's message line, which a screen reader reads out as it changes.
  function say(text) {
    const line = document.getElementById('message');
    if (line) line.textContent = text;
  }

  const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

  // --- storage --------------------------------------------------------------

  // Each file the program changes is put in (or taken out of) the browser's
  // storage by itself, so that nothing another tab stored is ever deleted.
  // What the program changes in one go (a model's three files) goes in one
  // transaction: all of it is stored, or none.
  const storage = {
    db: null,          // null: the browser keeps nothing (blocked, or not yet open)
    blocked: false,    // the browser refused its storage
    pending: new Set(),
    inFlight: false,
    queued: false,
    failed: false,     // the last write-through failed
    failure: '',       // and what the bar said of it
    quiet: 0,          // an import says its outcome itself
    seeding: false,    // the first start stores the seed
    waiters: [],
  };

  function inWorkspace(path) { return path === Workspace || path.startsWith(Workspace + '/'); }

  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }

  function changed(path) {
    if (!inWorkspace(path)) return;
    storage.pending.add(path);
    if (storage.queued) return;
    storage.queued = true;
    queueMicrotask(() => {
      storage.queued = false;
      store();
    });
  }

  function isModelFile(path) {
    return path.startsWith(library() + '/') && ModelFile.test(baseName(path));
  }

  function store() {
    if (givenUp || storage.inFlight || storage.pending.size === 0) return settle();
    const paths = [...storage.pending];
    if (!storage.db) {
      storage.pending.clear();
      if (storage.blocked) notStored(paths);
      return settle();
    }
    storage.pending.clear();
    let transaction;
    try {
      transaction = storage.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      for (const path of paths) {
        let entry = null;
        IDBFS.loadLocalEntry(path, (error, found) => { if (!error) entry = found; });
        if (entry) files.put(entry, path);
        else files.delete(path);
      }
    } catch (error) {
      if (transaction) transaction.abort();
      storeFailed(paths, error);
      return settle();
    }
    storage.inFlight = true;
    transaction.oncomplete = () => {
      storage.inFlight = false;
      stored(paths);
      store();
    };
    // A full storage aborts the transaction without an error of its own.
    transaction.onabort = () => {
      storage.inFlight = false;
      storeFailed(paths, transaction.error);
      settle();
    };
    if (transaction.commit) transaction.commit();
  }

  function settle() {
    // What failed waits for the next change; it holds nobody up.
    if (storage.inFlight || storage.queued) return;
    const waiters = storage.waiters;
    storage.waiters = [];
    waiters.forEach((resolve) => resolve());
  }

  function modelNames(paths, present) {
    return paths.filter((p) => isModelFile(p) && exists(p) === present).map(baseName);
  }

  function stored(paths) {
    const saved = modelNames(paths, true);
    const deleted = modelNames(paths, false);
    if (saved.length || deleted.length) listModels(saved);
    if (storage.quiet) {
      storage.failed = false;
      return;
    }
    // The first store of what the page brings is no news.
    if (storage.seeding) {
      storage.seeding = false;
      storage.failed = false;
      return;
    }
    let text = '';
    if (saved.length) text = 'Gemt i browseren: ' + saved.join(', ') + '.';
    if (deleted.length) text += (text ? ' ' : '') + 'Slettet i browseren: ' + deleted.join(', ') + '.';
    if (storage.failed) text += (text ? ' ' : '') + 'Alt er nu gemt i browseren.';
    storage.failed = false;
    if (text) say(text);
  }

  // What was not stored is tried again with the next change.
  function storeFailed(paths, error) {
    for (const path of paths) storage.pending.add(path);
    storage.failed = true;
    storage.seeding = false;
    const names = modelNames(paths, true);
    const what = names.length ? names.join(', ') : 'Ændringerne';
    const name = (error && error.name) || String(error);
    if (name === 'QuotaExceededError') {
      storage.failure = 'Browserens lager er fuldt: ' + what + ' blev ikke gemt i browseren. Gem modellen som ' +
                        'fil med knappen ovenfor, eller slet modeller i DISK med F7.';
    } else {
      storage.failure = what + ' blev ikke gemt i browseren (' + name + '). Gem modellen som fil med knappen ovenfor.';
    }
    if (!storage.quiet) say(storage.failure);
  }

  function notStored(paths) {
    const names = modelNames(paths, true);
    if (names.length && !storage.quiet) {
      say(names.join(', ') + ' er kun gemt, til siden lukkes: browseren lader ikke siden gemme noget. ' +
          'Gem modellen som fil med knappen ovenfor.');
    }
  }
  const BlockedText = 'Browseren lader ikke siden gemme noget (webstedsdata er blokeret): modellerne ' +
                      'forsvinder, når siden lukkes. Gem modellen som fil for at beholde den.';

  // Resolves once everything written so far is in the browser's storage, or
  // has failed to get there.
  page.synced = () => new Promise((resolve) => {
    storage.waiters.push(resolve);
    settle();
  });
  page.storageFailed = () => storage.failed;

  // What is there already is kept, so a user's models and settings survive;
  // what the seed adds is stored.
  function copyMissing(from, to) {
    const keep = (path) => { if (storage.db) changed(path); };
    if (!exists(to)) {
      FS.mkdir(to);
      keep(to);
    }
    for (const name of FS.readdir(from)) {
      if (name === '.' || name === '..') continue;
      const source = from + '/' + name;
      const target = to + '/' + name;
      if (FS.isDir(FS.stat(source).mode)) {
        copyMissing(source, target);
      } else if (!exists(target)) {
        FS.writeFile(target, FS.readFile(source));
        keep(target);
      }
    }
  }

  // A rename is told with the names as the program gave them, which may be
  // relative to its current directory.
  function absolute(name) {
    const parts = [];
    for (const part of ((name.startsWith('/') ? '' : FS.cwd() + '/') + name).split('/')) {
      if (part === '..') parts.pop();
      else if (part !== '' && part !== '.') parts.push(part);
    }
    return '/' + parts.join('/');
  }

  function trackWrites() {
    const written = new Set();
    FS.trackingDelegate.onWriteToFile = (path) => { if (inWorkspace(path)) written.add(path); };
    FS.trackingDelegate.onCloseFile = (path) => {
      if (path === PrinterFile) setTimeout(offerPrint, 0);
      if (written.delete(path)) changed(path);
    };
    FS.trackingDelegate.onDeletePath = (path) => changed(absolute(path));
    // A user's work is written under a new name and renamed: both names
    // change in storage, together.
    FS.trackingDelegate.onMovePath = (from, to) => {
      changed(absolute(from));
      changed(absolute(to));
    };
    FS.trackingDelegate.onMakeDirectory = (path) => changed(absolute(path));
    // Loading a model reads its parameters: that is the model the bar's
    // download then means.
    FS.trackingDelegate.onOpenFile = (path) => {
      path = absolute(path);
      if (isModelFile(path) && /\.par$/i.test(path)) chooseModel(baseName(path).replace(/\.par$/i, ''));
    };
  }

  // The storage as the page starts: what another visit stored, or, when the
  // browser keeps nothing, only what the page brings.
  function openStorage(then) {
    IDBFS.getDB(Workspace, (error, db) => {
      if (error) {
        storage.blocked = true;
        say(BlockedText);
        return then();
      }
      storage.db = db;
      FS.syncfs(true, (error) => {
        if (error) say('Browserens lager kunne ikke læses (' + ((error && error.name) || error) + ').');
        then();
      });
    });
  }

  function startWorkspace() {
    ENV.VIMRA_DISPLAY = 'window';
    ENV.VIMRA_PRINTER = PrinterFile;
    FS.mkdir('/printer');
    FS.mkdir(Workspace);
    FS.mount(IDBFS, {}, Workspace);
    addRunDependency('vimra-workspace');
    holdWorkbench(() => openStorage(() => {
      storage.seeding = storage.db !== null;
      copyMissing(Seed, Workspace);
      if (!storage.pending.size) storage.seeding = false;
      FS.chdir(Workspace);
      trackWrites();
      removeRunDependency('vimra-workspace');
    }));
  }
  Module.preRun = [].concat(Module.preRun || [], [startWorkspace]);
  Module.onRuntimeInitialized = () => {
    started = true;
    page.FS = FS;
    listModels();
    takeKeys();
    openShared();
    // A link pasted into this page's address bar changes only its fragment.
    window.addEventListener('hashchange', openShared);
  };
  Module.onExit = () => {
    // The keys are the browser's again: F5 starts the program anew.
    window.removeEventListener('keydown', onKeyDown);
    say('Vimra II er afsluttet. Genindlæs siden (F5) for at starte igen.');
  };

  // --- one tab at a time ------------------------------------------------------

  // The tab that holds the lock holds the workbench until the page goes or
  // another tab takes it over. A tab that finds it held asks first; taking
  // over asks the holder to keep its model and let go, and takes the lock
  // from a holder that does not answer.
  const TakeOverWait = 3000;  // milliseconds
  let letGo = null;
  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LockName) : null;

  // A request that held the lock ends in an error when the lock is taken
  // from it; one given up before it got the lock ends so too, and means
  // nothing.
  function requestLock(options, granted) {
    let held = false;
    navigator.locks.request(LockName, options, (lock) => {
      held = lock !== null;
      return granted(lock);
    }).catch(() => { if (held) giveUp(); });
  }

  function holdWorkbench(then) {
    if (!navigator.locks) return then();
    let holding = false;
    const hold = (lock) => {
      if (!lock || holding) return undefined;
      holding = true;
      then();
      return new Promise((resolve) => { letGo = resolve; });
    };
    requestLock({ifAvailable: true}, (lock) => {
      if (lock) return hold(lock);
      askTakeOver(hold);
      return undefined;
    });
  }

  function askTakeOver(hold) {
    say('Vimra II er allerede åben i en anden fane. Kun én fane ad gangen kan arbejde med modelbiblioteket.');
    const button = document.getElementById('takeover');
    button.hidden = false;
    button.focus();
    button.addEventListener('click', () => {
      button.hidden = true;
      say('Vimra II hentes over fra den anden fane …');
      let taken = false;
      const waiting = new AbortController();
      const take = (lock) => {
        taken = true;
        return hold(lock);
      };
      requestLock({signal: waiting.signal}, take);
      if (tabs) tabs.postMessage('overtag');
      setTimeout(() => {
        if (taken) return;
        waiting.abort();
        requestLock({steal: true}, take);
      }, TakeOverWait);
    }, {once: true});
  }

  if (tabs) {
    tabs.onmessage = (e) => {
      if (e.data === 'overtag' && letGo && !givenUp) {
        // An unsaved model is kept as on closing the tab, where the other
        // tab finds it.
        if (!hidden) Module._vimra_page_visibility(1);
        page.synced().then(() => {
          giveUp();
          letGo();
        });
      }
    };
  }

  function giveUp() {
    if (givenUp) return;
    givenUp = true;
    storage.pending.clear();
    window.removeEventListener('keydown', onKeyDown);
    if (canvas) canvas.style.opacity = '0.4';
    say('Vimra II arbejder nu i en anden fane, og denne fane gemmer ikke mere. ' +
        'Genindlæs siden (F5) for at tage Vimra II tilbage hertil.');
  }

  // --- the picture ----------------------------------------------------------

  // A whole number of device pixels for each of the program's pixels, as
  // large as the room below the bar takes; only a room smaller than the
  // picture itself shrinks it.
  function fit() {
    if (!canvas || picture.width === 0) return;
    const room = document.getElementById('screen');
    const ratio = window.devicePixelRatio || 1;
    const width = room.clientWidth * ratio;
    const height = room.clientHeight * ratio;
    // Device pixels across and down for each pixel, in the mode's proportions.
    let down = Math.floor(Math.min(height / picture.height, width / (picture.width * picture.aspect)));
    let across = Math.round(down * picture.aspect);
    while (down > 1 && across * picture.width > width) across = Math.round(--down * picture.aspect);
    let w, h;
    if (down >= 1 && across >= 1 && across * picture.width <= width) {
      w = across * picture.width;
      h = down * picture.height;
    } else {
      const proportion = picture.width * picture.aspect / picture.height;
      w = Math.min(width, Math.round(height * proportion));
      h = Math.round(w / proportion);
    }
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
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
    if (givenUp) return;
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

  // Ctrl and Alt of the touch row hold for the next key.
  const latched = {ctrl: false, alt: false};
  function latchedModifiers() {
    const modifiers = (latched.ctrl ? 2 : 0) | (latched.alt ? 4 : 0);
    latched.ctrl = latched.alt = false;
    for (const button of document.querySelectorAll('#touchkeys [aria-pressed]'))
      button.setAttribute('aria-pressed', 'false');
    return modifiers;
  }

  // Text the keyboard composed (a dead key and its letter), or a tablet's
  // keyboard typed, into the hidden field.
  function postText(text) {
    const modifiers = latchedModifiers();
    for (const character of text) {
      if (modifiers && /^[a-z0-9]$/i.test(character)) post('K' + modifiers + ' ' + character.toUpperCase());
      else if (character === '\n') post('K' + modifiers + ' Enter');
      else post('T' + character);
    }
  }

  function inBar(e) { return e.target && e.target.closest && e.target.closest('#bar, #shared'); }

  function onKeyDown(e) {
    if (inBar(e)) return;
    // A dead key, or text being composed, ends as an input to the field.
    if (e.isComposing || e.key === 'Dead' || e.key === 'Process' || e.key === 'Unidentified' || e.keyCode === 229)
      return;
    // Shift-Tab leaves the program for the bar; the program has no use for it.
    if (e.key === 'Tab' && e.shiftKey && !e.ctrlKey && !e.altKey) return;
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
      post('K' + (modifiers | latchedModifiers()) + ' ' + named, pastes);
      return;
    }
    const letterOrDigit = /^(Key[A-Z]|Digit[0-9])$/.test(e.code);
    const national = altGraph || (e.ctrlKey && e.altKey);
    if (letterOrDigit && (e.ctrlKey || e.altKey) && !national) {
      post('K' + modifiers + ' ' + e.code.slice(-1), pastes);
      return;
    }
    if ([...e.key].length === 1 && (national || !(e.ctrlKey || e.altKey))) postText(e.key);
  }
  window.addEventListener('keydown', onKeyDown);
  // Some systems hand a page Print Screen only as it is let go.
  window.addEventListener('keyup', (e) => {
    if (e.key === 'Alt' || e.key === 'F10') e.preventDefault();
    if (e.key === 'PrintScreen' && !inBar(e)) post('P');
  });
  // A paste the browser makes without a paste key of the program's (its
  // menu, or into the bar) is not the program's.
  document.addEventListener('paste', (e) => {
    const item = held.find((i) => i.text === null);
    if (!item) return;
    e.preventDefault();
    pasted(item, (e.clipboardData && e.clipboardData.getData('text/plain')) || '');
  });

  // The hidden field over the canvas has the keys while the program runs:
  // only a focused text field gets composed text, and a tap on it brings up
  // a tablet's keyboard.
  function keyField() { return document.getElementById('keys'); }
  function takeKeys() {
    const field = keyField();
    if (field && !givenUp && document.activeElement !== document.getElementById('takeover'))
      field.focus({preventScroll: true});
  }
  function wireKeyField() {
    const field = keyField();
    const clear = () => { field.value = ''; };
    field.addEventListener('compositionend', (e) => {
      if (e.data) postText(e.data);
      clear();
    });
    field.addEventListener('input', (e) => {
      if (e.isComposing || e.inputType === 'insertCompositionText') return;
      if (e.inputType === 'insertText' && e.data) postText(e.data);
      else if (e.inputType === 'insertLineBreak') postText('\n');
      else if (e.inputType === 'deleteContentBackward') post('K' + latchedModifiers() + ' Backspace');
      clear();
    });
  }

  // The row of keys a touch screen lacks; Ctrl and Alt hold for the next key.
  function wireTouchKeys() {
    const row = document.getElementById('touchkeys');
    const show = () => { row.hidden = false; fit(); };
    if (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches) show();
    window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch' && row.hidden) show(); });
    // A key of the row keeps the keys where they are.
    row.addEventListener('pointerdown', (e) => e.preventDefault());
    row.addEventListener('click', (e) => {
      const button = e.target.closest('button');
      if (!button) return;
      const latch = button.dataset.latch;
      if (latch) {
        latched[latch] = !latched[latch];
        button.setAttribute('aria-pressed', String(latched[latch]));
      } else if (button.dataset.key === 'Space') {
        postText(' ');
      } else {
        post('K' + latchedModifiers() + ' ' + button.dataset.key);
      }
      takeKeys();
    });
  }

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

  // --- the page hidden, shown and closed ----------------------------------------

  // Closing the tab is a wish to leave; the browser waits for nothing then,
  // so the model is kept as soon as the page is hidden.
  let shown = null;
  function visibility(nowHidden) {
    if (!started || givenUp || nowHidden === hidden) return;
    hidden = nowHidden;
    Module._vimra_page_visibility(hidden ? 1 : 0);
    if (hidden) store();
    else if (shown) shown();
  }
  document.addEventListener('visibilitychange', () => visibility(document.visibilityState === 'hidden'));
  window.addEventListener('pagehide', () => visibility(true));
  window.addEventListener('pageshow', () => visibility(document.visibilityState === 'hidden'));

  // A timed wait (a paced run's next step) lasts until the page is seen
  // again, where a hidden page's timers would let the run crawl; the run
  // then goes on at its pace from where it stood.
  page.untilShown = () => new Promise((resolve) => {
    if (!hidden) return resolve();
    shown = () => {
      shown = null;
      say('Vimra II holdt pause, mens fanen var skjult, og går nu videre.');
      resolve();
    };
  });

  // The browser's own question before the page goes, while there is work
  // that is not saved (it keeps its own wording).
  window.addEventListener('beforeunload', (e) => {
    if (!started || givenUp || !Module._vimra_page_unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // --- downloads, import, export, print ---------------------------------------

  // bytes: an array of bytes, or a Blob.
  page.download = (name, bytes, type) => {
    const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };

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

  // A model's own files, its animation text among them; a name with a $
  // is the program's own (a save's marker, lock or new file), never a
  // model's.
  const ModelFile = /^([^/\\$]+)\.(mod|vrd|par|ani)$/i;
  // The settings, which the program reads as it starts.
  const SettingsFile = /^vimraii\.set$/i;
  const ZipFile = /\.zip$/i;

  // The model last saved or loaded, which the bar's download means.
  let currentModel = '';
  function chooseModel(name) {
    currentModel = name;
    listModels();
  }

  // saved: the files just stored; a model among them becomes the chosen one.
  function listModels(saved) {
    const choice = document.getElementById('models');
    if (!choice || !started) return;
    const names = new Map();
    for (const file of FS.readdir(library())) {
      const match = ModelFile.exec(file);
      if (match && /mod|vrd/i.test(match[2])) names.set(match[1].toUpperCase(), match[1]);
    }
    const savedModel = (saved || []).map((f) => ModelFile.exec(f)).find((m) => m && /mod/i.test(m[2]));
    if (savedModel) currentModel = savedModel[1];
    const wanted = currentModel || choice.value;
    choice.textContent = '';
    for (const key of [...names.keys()].sort()) {
      const option = document.createElement('option');
      option.value = option.textContent = names.get(key);
      choice.appendChild(option);
    }
    if (names.has(wanted.toUpperCase())) choice.value = names.get(wanted.toUpperCase());
  }
  page.listModels = listModels;

  // The model's files exactly as the library holds them, in one zip file.
  page.exportModel = (name) => {
    const files = {};
    const names = [];
    for (const file of FS.readdir(library())) {
      const match = ModelFile.exec(file);
      if (!match || match[1].toUpperCase() !== name.toUpperCase()) continue;
      files[file] = FS.readFile(library() + '/' + file);
      names.push(file);
    }
    if (!names.length) return say('Modellen ' + name + ' findes ikke.');
    page.download(name + '.zip', fflate.zipSync(files, {level: 9}), 'application/zip');
    say('Hentet ned som ' + name + '.zip: ' + names.join(', ') + '.');
  };

  // --- a model shared as a link ------------------------------------------------

  // The link carries the model's files (its texts, its graph's settings, and
  // any other file of its name: a table, an animation) as a zip file in the
  // fragment, which the browser never sends to a server.
  const ShareMark = '#model=';
  const modelFiles = (name) => FS.readdir(library()).filter((file) => {
    const dot = file.lastIndexOf('.');
    return dot > 0 && file.slice(0, dot).toUpperCase() === name.toUpperCase();
  });

  const toBase64Url = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  const fromBase64Url = (text) => Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));

  page.shareLink = (name) => {
    const files = {};
    for (const file of modelFiles(name)) files[file] = FS.readFile(library() + '/' + file);
    if (!Object.keys(files).length) return '';
    return location.href.replace(/#.*$/, '') + ShareMark + toBase64Url(fflate.zipSync(files, {level: 9}));
  };

  async function shareModel(name) {
    const link = page.shareLink(name);
    if (!link) return say('Modellen ' + name + ' findes ikke.');
    const field = document.getElementById('sharelink');
    field.value = link;
    field.hidden = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {
      // The link stands in the bar to be copied by hand.
    }
    say('Linket til ' + name + ' (' + link.length + ' tegn) ' +
        (copied ? 'er kopieret, og det står i feltet.' : 'står i feltet: kopiér det derfra.') +
        ' Den, der åbner det, får modellen at se og vælger selv, om den skal gemmes.');
  }

  // The cp865 text of a model's file, as the program reads it, in UTF-8.
  function pageText(bytes) {
    HEAPU8.set(bytes, Module._vimra_page_text_buffer(bytes.length));
    return UTF8ToString(Module._vimra_page_text_utf8());
  }

  // Opening a link shows the model it carries and asks under which name to
  // keep it; nothing is kept unless asked.
  let sharedFiles = null;
  function openShared() {
    if (!location.hash.startsWith(ShareMark)) return;
    let entries;
    try {
      entries = fflate.unzipSync(fromBase64Url(location.hash.slice(ShareMark.length)));
    } catch (e) {
      return say('Linket bærer ikke en model, der kan læses (det er måske ikke kopieret helt).');
    }
    const names = Object.keys(entries).filter((n) => !n.includes('/') && entries[n].length <= LargestImport);
    const model = names.map((n) => ModelFile.exec(n)).find((m) => m && /mod/i.test(m[2]));
    if (!model) return say('Linket bærer ikke en model.');
    sharedFiles = names.map((n) => ({extension: n.slice(n.lastIndexOf('.')), bytes: entries[n]}));
    const texts = document.getElementById('sharedtexts');
    texts.textContent = '';
    const sections = [{extension: 'vrd', title: 'VÆRDIER'}, {extension: 'mod', title: 'MODEL'},
      {extension: 'ani', title: 'ANIMATION'}];
    for (const section of sections) {
      const file = names.find((n) => n.toLowerCase().endsWith('.' + section.extension));
      if (!file) continue;
      const heading = document.createElement('h3');
      heading.textContent = section.title;
      const text = document.createElement('pre');
      text.textContent = pageText(entries[file]).replace(/\r\n/g, '\n');
      texts.append(heading, text);
    }
    const others = names.filter((n) => !/\.(vrd|mod|ani)$/i.test(n));
    if (others.length) {
      const rest = document.createElement('p');
      rest.textContent = 'Med i linket er også ' + others.join(', ') + '.';
      texts.append(rest);
    }
    document.getElementById('sharedname').value = model[1].toUpperCase();
    document.getElementById('shared').hidden = false;
    document.getElementById('sharedname').focus();
    say('Et link med modellen ' + model[1] + '. Vælg et navn, den skal gemmes under i modelbiblioteket.');
  }

  // The name as the model library's names go: at most eight letters, digits,
  // - and _.
  const ModelName = /^[A-Za-z0-9_-]{1,8}$/;
  page.keepShared = async (name) => {
    if (!sharedFiles) return;
    if (!ModelName.test(name)) {
      return say('Navnet skal være 1–8 tegn af bogstaverne A–Z, cifrene, - og _.');
    }
    const taken = FS.readdir(library()).some((f) => ModelFile.test(f) && ModelFile.exec(f)[1].toUpperCase() === name.toUpperCase());
    if (taken) return say('Der er allerede en model ' + name + ' i modelbiblioteket. Vælg et andet navn.');
    storage.quiet++;
    try {
      for (const file of sharedFiles) FS.writeFile(library() + '/' + name + file.extension, file.bytes);
      currentModel = name;
      listModels();
      await page.synced();
    } finally {
      storage.quiet--;
    }
    closeShared();
    say('Lagt i modelbiblioteket som ' + name + '. Hent modellen i DISK med F9.' +
        (storage.failed ? ' ' + storage.failure : '') +
        (storage.blocked ? ' Browseren lader ikke siden gemme noget: den forsvinder, når siden lukkes.' : ''));
  };

  function closeShared() {
    sharedFiles = null;
    document.getElementById('shared').hidden = true;
    history.replaceState(null, '', location.href.replace(/#.*$/, ''));
    fit();
    takeKeys();
  }

  // A model's text fits in 2000 bytes; anything much larger is no model.
  const LargestImport = 65536;
  // A zip with a model's three files, or a few models.
  const LargestZip = 4 * LargestImport;

  const kilobytes = (size) => Math.ceil(size / 1024) + ' KB';

  // The files to import as names and bytes, a zip's own files among them.
  async function unpack(fileList, refused) {
    const files = [];
    for (const file of fileList) {
      if (ZipFile.test(file.name)) {
        if (file.size > LargestZip) {
          refused.push(file.name + ' er for stor (' + kilobytes(file.size) + ')');
          continue;
        }
        let entries;
        try {
          entries = fflate.unzipSync(new Uint8Array(await file.arrayBuffer()));
        } catch (e) {
          refused.push(file.name + ' er ikke en zip-fil, der kan læses');
          continue;
        }
        // (The build's JavaScript tools take no destructuring here.)
        for (const name of Object.keys(entries)) {
          const bytes = entries[name];
          if (!name.endsWith('/')) files.push({name: baseName(name), size: bytes.length, bytes: async () => bytes});
        }
      } else {
        files.push({name: file.name, size: file.size, bytes: async () => new Uint8Array(await file.arrayBuffer())});
      }
    }
    return files;
  }

  page.importFiles = async (fileList) => {
    const taken = [];
    const refused = [];
    let settings = false;
    storage.quiet++;
    try {
      for (const file of await unpack(fileList, refused)) {
        const isSettings = SettingsFile.test(file.name);
        if (!(isSettings || ModelFile.test(file.name))) {
          refused.push(file.name + ' er ikke en model (.mod, .vrd, .par eller .ani), en zip-fil eller VIMRAII.SET');
          continue;
        }
        if (file.size > LargestImport) {
          refused.push(file.name + ' er for stor til en models fil (' + kilobytes(file.size) + ', højst ' +
                       kilobytes(LargestImport) + ')');
          continue;
        }
        const bytes = await file.bytes();
        const directory = isSettings ? Workspace : library();
        // One file of a name whatever its case, as the program looks names up.
        for (const old of FS.readdir(directory))
          if (old.toUpperCase() === file.name.toUpperCase()) FS.unlink(directory + '/' + old);
        FS.writeFile(directory + '/' + (isSettings ? 'VIMRAII.SET' : file.name), bytes);
        if (isSettings) settings = true;
        else taken.push(file.name);
      }
      const model = taken.map((f) => ModelFile.exec(f)).find((m) => /mod/i.test(m[2]));
      if (model) currentModel = model[1];
      listModels();
      await page.synced();
    } finally {
      storage.quiet--;
    }
    let text = taken.length ? 'Lagt i modelbiblioteket: ' + taken.join(', ') + '. Hent modellen i DISK med F9.' : '';
    if (settings) text += (text ? ' ' : '') + 'Indstillingerne (VIMRAII.SET) gælder, når siden genindlæses.';
    if (refused.length) text += (text ? ' ' : '') + 'Ikke taget: ' + refused.join('; ') + '.';
    if ((taken.length || settings) && storage.blocked) {
      text += ' Browseren lader ikke siden gemme noget: det forsvinder, når siden lukkes.';
    }
    if (storage.failed) text += (text ? ' ' : '') + storage.failure;
    say(text);
  };

  function wireBar() {
    // The page resized, the bar's message took another line, or the page
    // moved to a screen of another pixel density.
    new ResizeObserver(fit).observe(document.getElementById('screen'));
    window.addEventListener('resize', fit);
    const input = document.getElementById('import');
    input.addEventListener('change', () => {
      page.importFiles([...input.files]).then(() => { input.value = ''; });
    });
    const models = document.getElementById('models');
    document.getElementById('export').addEventListener('click', () => {
      if (!started) return;
      listModels();
      if (models.value) page.exportModel(models.value);
      else say('Modelbiblioteket er tomt.');
    });
    models.addEventListener('focus', () => listModels());
    models.addEventListener('change', () => {
      currentModel = models.value;
      takeKeys();
    });
    document.getElementById('print').addEventListener('click', () => post('P'));
    document.getElementById('share').addEventListener('click', () => {
      if (!started) return;
      listModels();
      if (models.value) shareModel(models.value);
      else say('Modelbiblioteket er tomt.');
    });
    document.getElementById('shared').addEventListener('submit', (e) => {
      e.preventDefault();
      page.keepShared(document.getElementById('sharedname').value.trim());
    });
    document.getElementById('shareddrop').addEventListener('click', () => {
      closeShared();
      say('Den delte model er ikke gemt.');
    });
    window.addEventListener('dragover', (e) => e.preventDefault());
    window.addEventListener('drop', (e) => {
      e.preventDefault();
      if (e.dataTransfer) page.importFiles([...e.dataTransfer.files]);
    });
    // A button clicked hands the keys back to the program.
    for (const button of document.querySelectorAll('#bar button'))
      button.addEventListener('click', () => { if (button.id !== 'takeover' && button.id !== 'share') takeKeys(); });
    wireKeyField();
    wireTouchKeys();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wireBar);
  else wireBar();
})();
