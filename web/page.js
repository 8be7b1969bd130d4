// The page around the program (appended to the program's script): the file
// picked and copied in, the canvas and the cursor overlay the host draws on,
// key events and typed text handed to the host's key table, the text mirror
// for screen readers, and what the page shows and keeps after the end.
// Nothing here runs while the program waits for a key.
(function () {
  'use strict';
  const WIDTH = 640, HEIGHT = 400, CELL = 8;
  const CTRL = 1, ALT = 2, SHIFT = 4, META = 8;  // as the host's key table takes them
  const NO_KEY = -1, BROWSER_KEY = -2;
  const $ = (id) => document.getElementById(id);
  const screen = $('screen'), canvas = $('canvas'), cursor = $('cursor'), typing = $('typing');
  const softKeys = $('soft-keys'), mirror = $('mirror');
  const context = canvas.getContext('2d', { alpha: false });

  // For the tests and the benchmark: what the page is doing, and when.
  const status = window.doomvalues = {
    state: 'idle',     // idle, starting, waiting (for a key), busy, ended
    waits: 0,          // how often the program has waited for a key
    bells: 0,
    exitCode: null,
    saved: false,
    cursor: { column: 1, row: 1, visible: false, halfBlock: false },
    timings: { picked: 0, firstFrame: 0, keys: [] },
  };

  // The file as picked (or as last saved): { name, bytes, handle, lastModified,
  // size, offer }; `offer` is the download these bytes came from, if any.
  let picked = null;
  let run = null;       // the running program
  let writing = false;  // a save being written back into the picked file
  const offers = [];    // saved results offered for download: { name, url, element, taken }

  // A whole number k of device pixels per VGA pixel, so that every VGA pixel
  // is the same square on the screen: the largest that fits and keeps the
  // screen a whole number of CSS pixels (Chromium draws a canvas of a
  // fractional size with a stray row or column at some ratios), else the
  // largest that fits. Where that would make a VGA pixel smaller than a CSS
  // pixel (a phone, a small window), the screen fills the width instead,
  // fractional.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const keys = getComputedStyle(softKeys).display === 'none' ? 0 : softKeys.offsetHeight + 8;
    const named = $('open-file').hidden ? 0 : $('open-file').offsetHeight + 8;
    const roomWidth = Math.max(1, window.innerWidth - 24);
    const roomHeight = Math.max(1, window.innerHeight - 24 - keys - named);
    const most = Math.floor(Math.min(roomWidth * ratio / WIDTH, roomHeight * ratio / HEIGHT));
    const whole = (x) => Math.abs(x - Math.round(x)) < 1e-6;
    let k = most;
    for (let j = most; j >= 1 && WIDTH * j / ratio >= WIDTH; --j) {
      if (whole(WIDTH * j / ratio) && whole(HEIGHT * j / ratio)) {
        k = j;
        break;
      }
    }
    let width = WIDTH * k / ratio;
    if (width < WIDTH) width = Math.min(roomWidth, roomHeight * WIDTH / HEIGHT);
    screen.style.width = width + 'px';
    screen.style.height = width * HEIGHT / WIDTH + 'px';
  }
  window.addEventListener('resize', fitScreen);
  fitScreen();

  function modifiers(ev) {
    return (ev.ctrlKey ? CTRL : 0) | (ev.altKey ? ALT : 0) | (ev.shiftKey ? SHIFT : 0) | (ev.metaKey ? META : 0);
  }

  // The host's key table, compiled into the program: a packed key
  // (code | scan << 8), NO_KEY, or BROWSER_KEY for a key the browser keeps.
  // Called directly: ccall would hand back a promise while the program is
  // suspended in its wait.
  const FIELD = 64;
  function keyOf(module, key, code, mods) {
    module.dvKeyFields = module.dvKeyFields || module._malloc(2 * FIELD);
    const at = module.dvKeyFields;
    module.stringToUTF8(key, at, FIELD);
    module.stringToUTF8(code, at + FIELD, FIELD);
    return module._dv_web_key(at, at + FIELD, mods);
  }

  // The page's side of the host, one per run.
  function hooks() {
    const h = {
      // The keys not yet taken are keys[head...]: taking one moves the head,
      // so a long paste costs the same for every key.
      keys: [],
      head: 0,
      wake: null,
      module: null,
      out: '',
      open() {
        document.body.classList.add('running');
        screen.hidden = false;
        fitScreen();
        context.fillStyle = '#000';
        context.fillRect(0, 0, WIDTH, HEIGHT);
        typing.focus();
      },
      draw(heapU8, heap32, pixels, spans, count) {
        const image = new ImageData(new Uint8ClampedArray(heapU8.buffer, pixels, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
        for (let i = 0; i < count; ++i) {
          const at = (spans >> 2) + 3 * i;
          const row = heap32[at], first = heap32[at + 1], last = heap32[at + 2];
          context.putImageData(image, 0, 0, (first - 1) * CELL, (row - 1) * CELL, (last - first + 1) * CELL, CELL);
        }
        h.drawn();
      },
      cursor(column, row, visible, halfBlock, rgb) {
        status.cursor = { column, row, visible: !!visible, halfBlock: !!halfBlock };
        cursor.style.display = visible ? 'block' : 'none';
        // VGA's 8-line cell: the underline is lines 6 and 7, the half block 4 to 7.
        const top = halfBlock ? 4 : 6;
        cursor.style.left = ((column - 1) * CELL / WIDTH) * 100 + '%';
        cursor.style.top = (((row - 1) * CELL + top) / HEIGHT) * 100 + '%';
        cursor.style.height = ((CELL - top) / HEIGHT) * 100 + '%';
        cursor.style.background = '#' + rgb.toString(16).padStart(6, '0');
        h.drawn();
      },
      text(lines) { showText(lines); },
      drawn() {
        const now = performance.now();
        if (!status.timings.firstFrame) status.timings.firstFrame = now - status.timings.picked;
        if (h.keyAt) status.timings.keys.push(now - h.keyAt);
        h.keyAt = 0;
      },
      restore() {
        context.fillStyle = '#000';
        context.fillRect(0, 0, WIDTH, HEIGHT);
        cursor.style.display = 'none';
      },
      bell() {
        ++status.bells;
        beep();
      },
      takeKey() {
        if (h.head === h.keys.length) return NO_KEY;
        const key = h.keys[h.head++];
        if (h.head === h.keys.length) h.discard();
        return key;
      },
      discard() {
        h.keys = [];
        h.head = 0;
      },
      stdout(text) { h.out += text; },
      waitForKey() {
        if (h.head < h.keys.length) return Promise.resolve();
        ++status.waits;
        status.state = 'waiting';
        return new Promise((resolve) => { h.wake = resolve; });
      },
      push(key) {
        h.keys.push(key);
        if (h.wake) {
          const wake = h.wake;
          h.wake = null;
          status.state = 'busy';
          wake();
        }
      },
      ended(code) { finish(h, code); },
    };
    return h;
  }

  // The screen's text for screen readers, a line a row, only the lines that
  // changed touched.
  function showText(text) {
    const lines = text === '' ? [] : text.replace(/\n$/, '').split('\n');
    while (mirror.children.length > lines.length) mirror.lastChild.remove();
    lines.forEach((line, i) => {
      const el = mirror.children[i] || mirror.appendChild(document.createElement('p'));
      if (el.textContent !== line) el.textContent = line;
    });
  }

  // One tone at a time: a paste the editor refuses rings hundreds of bells
  // in a moment, and the tones would pile up into one loud noise. Every bell
  // is still counted.
  let audio = null, sounding = false;
  function beep() {
    if (sounding) return;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator(), gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.onended = () => { sounding = false; };
      tone.start();
      tone.stop(audio.currentTime + 0.1);
      sounding = true;
    } catch (e) {
      // No sound here; the bell is only a hint.
    }
  }

  function say(text) {
    $('notice').textContent = text;
    $('notice').hidden = text === '';
  }

  // Write-back works on the file itself: a second tab of this browser on the
  // same file would undo the first one's save with its own. The lock, named
  // from the file as picked, is held from the start of a run to its end page.
  function takeLock(file) {
    if (!file.handle || !navigator.locks) return Promise.resolve(() => {});
    const name = 'doomvalues ' + JSON.stringify([file.name, file.size, file.lastModified]);
    return new Promise((resolve) => {
      navigator.locks.request(name, { ifAvailable: true }, (lock) => {
        if (!lock) {
          resolve(null);
          return undefined;
        }
        return new Promise((release) => resolve(release));
      }).catch(() => resolve(() => {}));
    });
  }

  let starting = false;  // waiting for the lock: a second click starts nothing more
  async function start(file) {
    if (run || starting) return;
    starting = true;
    const release = await takeLock(file);
    starting = false;
    if (!release) {
      say(file.name + ' is open in another tab of this browser: finish there first. Nothing was started.');
      return;
    }
    say('');
    picked = file;
    $('start').hidden = true;  // one run at a time; the screen keeps the keys
    $('ended').hidden = true;
    for (const o of offers.filter((x) => x.taken)) dropOffer(o);
    $('open-file').textContent = file.standIn
      ? 'Editing the stand-in file (not the game). A save is offered for download here.'
      : file.handle ? 'Editing ' + file.name + ' itself: a save is written back into it.'
        : 'Editing a copy of ' + file.name + ' in the page: a save is offered for download here.';
    $('open-file').hidden = false;
    status.state = 'starting';
    status.exitCode = null;
    status.saved = false;
    const h = hooks();
    h.release = release;
    run = h;
    DoomValues({ dv: h, print: (t) => { h.out += t + '\n'; }, printErr: () => {} }).then((module) => {
      h.module = module;
      module.FS.writeFile('DOOM.EXE', file.bytes);
      h.startTime = module.FS.stat('DOOM.EXE').mtime.getTime();
      status.state = 'busy';
      module.callMain([]);
    }).catch((e) => {
      // The program never ran: nothing was changed, and the file is free again.
      run = null;
      h.release();
      document.body.classList.remove('running');
      $('open-file').hidden = true;
      $('start').hidden = false;
      status.state = 'idle';
      say('The editor could not be started (' + e.message + '). Nothing was changed.');
    });
  }

  // Where the saved copy differs from the bytes the run started on, as
  // [first, end) runs: a save changes a few bytes, and only those are written
  // back, so nothing else of the file is put back to what it was.
  function changedRuns(before, after) {
    const runs = [];
    for (let i = 0; i < after.length; ++i) {
      if (i < before.length && after[i] === before[i]) continue;
      const first = i;
      while (i < after.length && (i >= before.length || after[i] !== before[i])) ++i;
      runs.push([first, i]);
    }
    return runs;
  }

  // The save written into the picked file itself: only when the file is still
  // as it was picked (another program, or another tab, may have changed it),
  // and then only the bytes the save changed. The answer is said on the page.
  async function writeBack(file, bytes) {
    const name = file.name;
    let now;
    try {
      now = await file.handle.getFile();
    } catch (e) {
      return { written: false, text: ' ' + name + ' could not be read again (' + e.message + '): nothing was written back into it; download the save instead.' };
    }
    if (now.lastModified !== file.lastModified || now.size !== file.size)
      return { written: false, changedOutside: true,
               text: ' ' + name + ' was changed by another program since it was opened here, so nothing was written back into it. Download the save instead, or open the file again.' };
    let writable = null;
    try {
      writable = await file.handle.createWritable({ keepExistingData: true });
      for (const [first, end] of changedRuns(file.bytes, bytes))
        await writable.write({ type: 'write', position: first, data: bytes.subarray(first, end) });
      if (bytes.length < file.bytes.length) await writable.write({ type: 'truncate', size: bytes.length });
      await writable.close();
    } catch (e) {
      if (writable) await writable.abort().catch(() => {});
      return { written: false, text: ' Writing back into ' + name + ' failed (' + e.message + '): download it instead.' };
    }
    // The next run on this file takes this save as its own start.
    try {
      const after = await file.handle.getFile();
      file.lastModified = after.lastModified;
      file.size = after.size;
    } catch (e) {
      return { written: true, text: ' Written back into ' + name + ' (it could not be read again: open it again to run on it).' };
    }
    return { written: true, text: ' Written back into ' + name + '.' };
  }

  async function finish(h, code) {
    const module = h.module;
    let bytes = null, changed = false;
    try {
      bytes = module.FS.readFile('DOOM.EXE');
      changed = module.FS.stat('DOOM.EXE').mtime.getTime() !== h.startTime || !sameBytes(bytes, picked.bytes);
    } catch (e) {
      // The file is gone: nothing to offer.
    }
    run = null;
    status.exitCode = code;
    showText('');
    document.body.classList.remove('running');
    screen.hidden = true;
    $('open-file').hidden = true;
    fitScreen();
    const report = h.out.trim();
    $('report').hidden = report === '';
    $('report').textContent = report;
    let saved = changed;
    let outcome = changed ? 'Saved.' : 'Not changed: the file is as it was.';
    if (code !== 0) outcome = (changed ? 'Saved, then ended' : 'Ended') + ' with exit code ' + code + '.';
    if (changed) {
      const from = picked;
      let download = !from.handle;
      if (from.handle) {
        writing = true;
        const r = await writeBack(from, bytes).finally(() => { writing = false; });
        outcome += r.text;
        if (r.changedOutside) saved = false;
        if (!r.written) download = true;
      }
      picked = { name: from.name, bytes, handle: download ? null : from.handle, lastModified: from.lastModified,
                 size: from.size, standIn: from.standIn, offer: null };
      if (download) picked.offer = offer(from.name, bytes, from.offer);
    }
    status.saved = saved;
    h.release();
    $('start').hidden = false;
    $('ended').hidden = false;
    $('outcome').textContent = outcome;
    $('outcome').focus();
    status.state = 'ended';
  }

  // A saved result stays offered, through later runs, until it is taken or
  // dropped; a later save of the same bytes' run replaces it.
  function offer(name, bytes, replaces) {
    if (replaces) dropOffer(replaces);
    const o = { name, url: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })), taken: false };
    const p = document.createElement('p');
    p.className = 'save-offer';
    const a = document.createElement('a');
    a.href = o.url;
    a.download = name;
    a.textContent = 'Download the saved file as ' + name;
    a.addEventListener('click', () => { o.taken = true; });
    const drop = document.createElement('button');
    drop.textContent = 'Drop it';
    drop.addEventListener('click', () => dropOffer(o));
    p.append(a, ' ', drop);
    $('saves').append(p);
    o.element = p;
    offers.push(o);
    return o;
  }

  function dropOffer(o) {
    const i = offers.indexOf(o);
    if (i < 0) return;
    offers.splice(i, 1);
    o.element.remove();
    URL.revokeObjectURL(o.url);
    if (picked && picked.offer === o) picked.offer = null;
  }

  // The page cannot see the editor's unsaved change, so a running editor
  // counts as unsaved work; so does a save not yet downloaded, or not yet
  // written back (a closed page aborts the writable).
  window.addEventListener('beforeunload', (ev) => {
    if (run || writing || offers.some((o) => !o.taken)) {
      ev.preventDefault();
      ev.returnValue = '';
    }
  });

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  async function pickFile(file, handle) {
    if (run) return;  // one run at a time
    status.timings.picked = performance.now();
    status.timings.firstFrame = 0;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      say(file.name + ' could not be read (' + (e.message || e.name) + '). Nothing was started.');
      return;
    }
    start({ name: file.name, bytes, handle: handle || null, lastModified: file.lastModified, size: file.size });
  }

  $('file').addEventListener('change', (ev) => {
    const file = ev.target.files[0];
    ev.target.value = '';
    if (file) pickFile(file);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (ev) => { ev.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (ev) => {
    ev.preventDefault();
    drop.classList.remove('over');
    if (run) return;
    const files = ev.dataTransfer.files;
    if (files.length > 1) {
      say(files.length + ' files were dropped: drop one, the game file. Nothing was started.');
      return;
    }
    if (files.length === 0) {
      say('That was not a file: drop the game file itself. Nothing was started.');
      return;
    }
    const item = [...ev.dataTransfer.items].find((i) => i.kind === 'file');
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) {
      say(files[0].name + ' is a folder: drop the game file itself. Nothing was started.');
      return;
    }
    pickFile(files[0]);
  });
  if (window.showOpenFilePicker) {
    $('writeback-choice').hidden = false;
    $('pick-writeback').addEventListener('click', async () => {
      if (run) return;
      let handle;
      try {
        [handle] = await window.showOpenFilePicker();
      } catch (e) {
        say(e.name === 'AbortError' ? 'No file was chosen.' : 'The file could not be opened (' + e.message + ').');
        return;
      }
      let allowed;
      try {
        allowed = (await handle.requestPermission({ mode: 'readwrite' })) === 'granted';
      } catch (e) {
        allowed = false;
      }
      if (!allowed) {
        say('The browser was not allowed to change ' + handle.name + ', so it was not opened. Choose it above to work on a copy instead.');
        return;
      }
      let file;
      try {
        file = await handle.getFile();
      } catch (e) {
        say(handle.name + ' could not be read (' + e.message + '). Nothing was started.');
        return;
      }
      pickFile(file, handle);
    });
  }

  // A module of its own, for what the page asks of the program without a
  // run: the key table for the tests, the stand-in file.
  let tableModule = null;
  const standing = () => (tableModule = tableModule || DoomValues({ dv: {} }));

  $('try-sample').addEventListener('click', async () => {
    if (run) return;
    status.timings.picked = performance.now();
    status.timings.firstFrame = 0;
    const module = await standing();
    const length = module._dv_web_sample(0, 0);
    const at = module._malloc(length);
    module._dv_web_sample(at, length);
    const bytes = module.HEAPU8.slice(at, at + length);
    module._free(at);
    start({ name: 'DOOM-stand-in.EXE', bytes, handle: null, lastModified: 0, size: length, standIn: true });
  });

  $('again').addEventListener('click', () => {
    if (picked && !run) {
      status.timings.picked = performance.now();
      status.timings.firstFrame = 0;
      start(picked);
    }
  });

  // Keys go to a text field over the screen: on a phone or tablet it is what
  // raises the keyboard, and what an IME, dictation or a soft keyboard types
  // into. Keys with a PC key are taken at keydown; text arrives as input.
  function typeText(text) {
    for (const c of text.replace(/\r\n?/g, '\n')) {
      const key = c === '\n' ? keyOf(run.module, 'Enter', 'Enter', 0) : keyOf(run.module, c, '', 0);
      if (key >= 0) run.push(key);
    }
  }
  function pressNamed(key, code, mods) {
    const k = keyOf(run.module, key, code, mods);
    if (k >= 0) run.push(k);
  }
  typing.addEventListener('keydown', (ev) => {
    if (!run || !run.module) return;
    // A soft keyboard's or an IME's key: its text comes as input.
    if (ev.isComposing || ev.keyCode === 229 || ev.key === 'Unidentified' || ev.key === 'Process') return;
    const key = keyOf(run.module, ev.key, ev.code, modifiers(ev));
    if (key === BROWSER_KEY || key === NO_KEY) return;
    ev.preventDefault();
    run.keyAt = ev.timeStamp;  // when the event was made, on the clock of performance.now()
    run.push(key);
  });
  const EDITS = {
    insertLineBreak: ['Enter', 'Enter'], insertParagraph: ['Enter', 'Enter'],
    deleteContentBackward: ['Backspace', 'Backspace'], deleteContentForward: ['Delete', 'Delete'],
  };
  typing.addEventListener('beforeinput', (ev) => {
    if (!run || !run.module || ev.isComposing || ev.inputType === 'insertCompositionText') return;
    ev.preventDefault();
    if (ev.inputType.startsWith('insert') && ev.data) typeText(ev.data);
    else if (EDITS[ev.inputType]) pressNamed(EDITS[ev.inputType][0], EDITS[ev.inputType][1], 0);
  });
  // A composition's text, once committed; the field is kept empty.
  function takeTyped() {
    const text = typing.value;
    typing.value = '';
    if (text && run && run.module) typeText(text);
  }
  typing.addEventListener('input', (ev) => { if (!ev.isComposing) takeTyped(); });
  typing.addEventListener('compositionend', takeTyped);
  // A paste is typed text; line ends are Enter.
  document.addEventListener('paste', (ev) => {
    if (!run || !run.module) return;
    ev.preventDefault();
    typeText(ev.clipboardData.getData('text/plain') || '');
  });
  // The field keeps the keys while the editor runs.
  typing.addEventListener('blur', () => {
    if (run) setTimeout(() => { if (run) typing.focus(); }, 0);
  });
  // The keys a soft keyboard lacks; pressing one leaves the focus where it is.
  for (const b of softKeys.querySelectorAll('button')) {
    b.addEventListener('pointerdown', (ev) => ev.preventDefault());
    b.addEventListener('mousedown', (ev) => ev.preventDefault());
    b.addEventListener('click', () => {
      if (run && run.module) pressNamed(b.dataset.key, b.dataset.code || b.dataset.key, b.dataset.ctrl ? CTRL : 0);
    });
  }

  // For the tests: the key table as the page's key handler uses it, and the
  // running program's file system.
  status.keyOfEvent = async (init) => {
    const module = await standing();
    const ev = new KeyboardEvent('keydown', init);
    return keyOf(module, ev.key, ev.code, modifiers(ev));
  };
  status.files = () => run && run.module && run.module.FS;
})();
