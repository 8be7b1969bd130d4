// The page around the program (appended to the program's script): the file
// picked and copied in, the canvas and the cursor overlay the host draws on,
// key events handed to the host's key table, and what the page shows after
// the end. Nothing here runs while the program waits for a key.
(function () {
  'use strict';
  const WIDTH = 640, HEIGHT = 400, CELL = 8;
  const CTRL = 1, ALT = 2, SHIFT = 4, META = 8;  // as the host's key table takes them
  const NO_KEY = -1, BROWSER_KEY = -2;
  const $ = (id) => document.getElementById(id);
  const screen = $('screen'), canvas = $('canvas'), cursor = $('cursor');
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

  let picked = null;  // { name, bytes, handle }: the file as picked (or as last saved)
  let run = null;     // the running program
  let downloadUrl = null;

  function fitScreen() {
    const room = Math.min((window.innerWidth - 24) / WIDTH, (window.innerHeight - 24) / HEIGHT);
    const scale = Math.max(1, Math.floor(room));
    screen.style.width = WIDTH * scale + 'px';
    screen.style.height = HEIGHT * scale + 'px';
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
      keys: [],
      wake: null,
      module: null,
      out: '',
      open() {
        screen.hidden = false;
        fitScreen();
        context.fillStyle = '#000';
        context.fillRect(0, 0, WIDTH, HEIGHT);
        canvas.focus();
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
      takeKey() { return h.keys.length ? h.keys.shift() : NO_KEY; },
      discard() { h.keys.length = 0; },
      stdout(text) { h.out += text; },
      waitForKey() {
        if (h.keys.length) return Promise.resolve();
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

  let audio = null;
  function beep() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator(), gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound here; the bell is only a hint.
    }
  }

  function start(file) {
    picked = file;
    $('start').hidden = true;  // one run at a time; the screen keeps the keys
    $('ended').hidden = true;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    status.state = 'starting';
    status.exitCode = null;
    status.saved = false;
    const h = hooks();
    run = h;
    DoomValues({ dv: h, print: (t) => { h.out += t + '\n'; }, printErr: () => {} }).then((module) => {
      h.module = module;
      module.FS.writeFile('DOOM.EXE', file.bytes);
      h.startTime = module.FS.stat('DOOM.EXE').mtime.getTime();
      status.state = 'busy';
      module.callMain([]);
    });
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
    status.saved = changed;
    screen.hidden = true;
    $('start').hidden = false;
    $('ended').hidden = false;
    const report = h.out.trim();
    $('report').hidden = report === '';
    $('report').textContent = report;
    let outcome = changed ? 'Saved.' : 'Not changed: the file is as it was.';
    if (code !== 0) outcome = (changed ? 'Saved, then ended' : 'Ended') + ' with exit code ' + code + '.';
    $('save-offer').hidden = true;
    if (changed) {
      const name = picked.name;
      picked = { name, bytes, handle: picked.handle };
      if (picked.handle) {
        try {
          const writable = await picked.handle.createWritable();
          await writable.write(bytes);
          await writable.close();
          outcome += ' Written back into ' + name + '.';
        } catch (e) {
          outcome += ' Writing back into ' + name + ' failed (' + e.message + '): download it instead.';
          picked.handle = null;
        }
      }
      if (!picked.handle) {
        downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        $('download').href = downloadUrl;
        $('download').download = name;
        $('download').textContent = 'Download the saved file as ' + name;
        $('save-offer').hidden = false;
      }
    }
    $('outcome').textContent = outcome;
    status.state = 'ended';
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  async function pickFile(file, handle) {
    if (run) return;  // one run at a time
    status.timings.picked = performance.now();
    status.timings.firstFrame = 0;
    const bytes = new Uint8Array(await file.arrayBuffer());
    start({ name: file.name, bytes, handle: handle || null });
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
    const file = ev.dataTransfer.files[0];
    if (file) pickFile(file);
  });
  if (window.showOpenFilePicker) {
    $('writeback-choice').hidden = false;
    $('pick-writeback').addEventListener('click', async () => {
      let handle;
      try {
        [handle] = await window.showOpenFilePicker();
        if ((await handle.requestPermission({ mode: 'readwrite' })) !== 'granted') return;
      } catch (e) {
        return;  // chooser closed
      }
      pickFile(await handle.getFile(), handle);
    });
  }
  $('again').addEventListener('click', () => {
    if (picked && !run) {
      status.timings.picked = performance.now();
      status.timings.firstFrame = 0;
      start(picked);
    }
  });

  canvas.addEventListener('keydown', (ev) => {
    if (!run || !run.module) return;
    const key = keyOf(run.module, ev.key, ev.code, modifiers(ev));
    if (key === BROWSER_KEY || key === NO_KEY) return;
    ev.preventDefault();
    run.keyAt = ev.timeStamp;  // when the event was made, on the clock of performance.now()
    run.push(key);
  });
  // A paste is typed text; line ends are Enter.
  document.addEventListener('paste', (ev) => {
    if (!run || !run.module) return;
    ev.preventDefault();
    const text = (ev.clipboardData.getData('text/plain') || '').replace(/\r\n?/g, '\n');
    for (const c of text) {
      const key = c === '\n' ? keyOf(run.module, 'Enter', 'Enter', 0) : keyOf(run.module, c, '', 0);
      if (key >= 0) run.push(key);
    }
  });
  // The screen keeps the keys while the editor runs.
  canvas.addEventListener('blur', () => {
    if (run) setTimeout(() => { if (run) canvas.focus(); }, 0);
  });

  // For the tests: the key table as the page's key handler uses it, and the
  // running program's file system.
  status.keyOfEvent = async (init) => {
    status.tableModule = status.tableModule || (await DoomValues({ dv: {} }));
    const ev = new KeyboardEvent('keydown', init);
    return keyOf(status.tableModule, ev.key, ev.code, modifiers(ev));
  };
  status.files = () => run && run.module && run.module.FS;
})();
