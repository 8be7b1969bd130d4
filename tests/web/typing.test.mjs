// Keys and text that reach the editor other than one key at a time: a long
// paste (linear, the same result as the Linux build, one tone at a time), and
// phones and tablets, where text comes as input events and taps.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import * as dv from './support.mjs';

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

const status = (page) => page.evaluate(() => ({ ...window.doomvalues, timings: undefined }));
const sevens = (rows) => rows.join('').split('7').length - 1;  // no 7 on the screen but the typed ones

// Pastes `length` digits into the MAX SHELLS dialog; how long until the
// program waits again, the bells it rang and the digits it kept.
async function pastePage(page, length) {
  const r = await page.evaluate(async (n) => {
    const s = window.doomvalues;
    const waits = s.waits, bells = s.bells;
    const data = new DataTransfer();
    data.setData('text/plain', '7'.repeat(n));
    const t0 = performance.now();
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    while (!(s.state === 'waiting' && s.waits > waits)) await new Promise((done) => setTimeout(done, 2));
    return { ms: performance.now() - t0, bells: s.bells - bells };
  }, length);
  return { ...r, kept: sevens(await dv.rowTexts(page)) };
}

// The same paste into the Linux build in an 80x50 tmux pane: the bells are
// the BEL bytes it writes, the kept digits those on the screen once it is
// quiet.
async function pasteLinux(length) {
  const binary = resolve(process.env.DV_BINARY || join(dv.root, 'build/doomvalues'));
  assert.ok(existsSync(binary), 'the Linux build: ' + binary);
  const dir = dv.tempDir();
  const socket = 'dvweb-' + process.pid;
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  const screen = () => tmux('capture-pane', '-p', '-t', '0');
  const until = async (ok) => { for (let i = 0; i < 500 && !ok(); ++i) await sleep(20); assert.ok(ok()); };
  const bells = () => { try { return readFileSync(join(dir.path, 'out')).filter((b) => b === 7).length; } catch { return 0; } };
  try {
    writeFileSync(join(dir.path, 'DOOM.EXE'), dv.sampleBytes());
    writeFileSync(join(dir.path, 'paste'), '7'.repeat(length));
    tmux('new-session', '-d', '-x', '80', '-y', '50', '-c', dir.path, `exec '${binary}'`);
    await until(() => screen().includes('DISCARD CHANGES'));
    tmux('pipe-pane', '-o', '-t', '0', `cat > '${join(dir.path, 'out')}'`);
    tmux('send-keys', '-t', '0', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter');
    await until(() => screen().includes('ENTER VALUE'));
    tmux('load-buffer', join(dir.path, 'paste'));
    tmux('paste-buffer', '-t', '0');
    // Quiet: the same bells and screen for half a second.
    let last = '';
    for (let quiet = 0; quiet < 25;) {
      await sleep(20);
      const now = bells() + '|' + screen();
      quiet = now === last ? quiet + 1 : 0;
      last = now;
    }
    return { bells: bells(), kept: sevens(screen().split('\n')) };
  } finally {
    try { tmux('kill-server'); } catch { /* gone already */ }
    dir.remove();
  }
}

test('a long paste: linear in its length, with the Linux build\'s result (the 16-key groups whole)', async () => {
  const got = {};
  for (const length of [16384, 262144]) {
    const s = await dv.openPage(browser);
    await dv.pick(s.page, dv.sampleBytes());
    await dv.press(s.page, ...dv.pickKeys(6));
    got[length] = await pastePage(s.page, length);
    assert.deepEqual(s.errors, []);
    await s.context.close();
    const linux = await pasteLinux(length);
    assert.deepEqual({ bells: got[length].bells, kept: got[length].kept }, linux, `${length} digits`);
  }
  // 16 times the text, at most 16 times the time (a queue cut from its front
  // each key took 20 times as long, and 300 times for 1 MB).
  const ratio = got[262144].ms / got[16384].ms;
  assert.ok(ratio <= 16, `256 KB took ${got[262144].ms.toFixed(0)} ms, 16 KB ${got[16384].ms.toFixed(0)} ms`);
});

test('the bells of a long paste: every one counted, one tone at a time', async () => {
  const s = await dv.openPage(browser, () => {
    window.tones = 0;
    const start = AudioScheduledSourceNode.prototype.start;
    AudioScheduledSourceNode.prototype.start = function (...args) { ++window.tones; return start.apply(this, args); };
  });
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(6));
  const r = await pastePage(s.page, 16384);
  assert.equal(r.bells, (16384 - r.kept) / 16);
  assert.equal(await s.page.evaluate(() => window.doomvalues.bells), r.bells);
  const tones = await s.page.evaluate(() => window.tones);
  assert.ok(tones >= 1 && tones <= 2, `${tones} tones for ${r.bells} bells`);
  await s.context.close();
});

// A phone and a tablet, touch only.
for (const [width, height] of [[390, 844], [820, 1180]]) {
  test(`${width}x${height}, touch: the whole screen shown, an edit saved by taps and text input alone`, async () => {
    const s = await dv.openPage(browser, null, null,
                                { viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    await s.page.tap('#try-sample');
    await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
    const box = await s.page.locator('#canvas').boundingBox();
    const view = await s.page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width && box.y + box.height <= view.height,
              `canvas ${JSON.stringify(box)} in ${JSON.stringify(view)}`);
    assert.ok(Math.abs(box.width / box.height - 1.6) < 0.01);
    assert.equal(await s.page.isVisible('#soft-keys'), true);
    const keysBox = await s.page.locator('#soft-keys').boundingBox();
    assert.ok(keysBox.y + keysBox.height <= view.height, 'the row of keys is in view too');
    // The field over the screen holds the focus: a soft keyboard types into it.
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'typing');
    const tap = async (label) => {
      const waits = (await status(s.page)).waits;
      await s.page.tap(`#soft-keys button:text-is("${label}")`);
      await s.page.waitForFunction((w) => window.doomvalues.waits > w, waits);
    };
    for (let i = 0; i < 5; ++i) await tap('↓');
    await tap('Enter');
    // Text with no key events, as a soft keyboard, dictation or an IME gives it.
    const cdp = await s.context.newCDPSession(s.page);
    const waits = (await status(s.page)).waits;
    await cdp.send('Input.insertText', { text: '75' });
    await s.page.waitForFunction((w) => window.doomvalues.waits > w && window.doomvalues.state === 'waiting', waits);
    const rows = await dv.rowTexts(s.page);
    assert.match(rows[20], /▌75 /, rows[20]);
    await tap('Enter');
    await tap('Esc');
    await s.page.tap('#soft-keys button:text-is("Enter")');  // SAVE CHANGES
    await s.page.waitForFunction(() => window.doomvalues.state === 'ended');
    assert.equal((await status(s.page)).saved, true);
    assert.equal(await s.page.isVisible('#soft-keys'), false, 'the keys go with the run');
    const file = await dv.downloaded(s.page);
    assert.ok(file.bytes.equals(dv.savedWithShells(dv.sampleBytes(), 75)));
    assert.deepEqual(s.errors, []);
    await s.context.close();
  });
}

test('on a desktop (a fine pointer) no row of on-screen keys', async () => {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes());
  assert.equal(await s.page.isVisible('#soft-keys'), false);
  await s.context.close();
});
