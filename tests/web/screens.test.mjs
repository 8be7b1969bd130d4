// The editor's screens on the canvas, read back into cells and compared with
// the golden screens of the in-memory tests; how each run ends on the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as dv from './support.mjs';

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

async function session() {
  const s = await dv.openPage(browser);
  s.status = () => s.page.evaluate(() => ({ ...window.doomvalues, timings: undefined }));
  return s;
}

test('the main screen, then Esc with nothing changed: nothing saved, nothing offered', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes(), 'doom-copy.exe');
  assert.equal(await dv.screenAsGolden(s.page, 'main_screen_sample'), dv.goldenText('main_screen_sample'));
  await dv.press(s.page, 'Escape');
  const end = await s.status();
  assert.equal(end.state, 'ended');
  assert.equal(end.exitCode, 0);
  assert.equal(end.saved, false);
  assert.equal(await s.page.locator('.save-offer').count(), 0);
  assert.match(await s.page.textContent('#outcome'), /Not changed/);
  assert.deepEqual(s.errors, []);
  await s.context.close();
});

const { FIXED_BYTES_OFFSET, FIXED_BYTES, MAX_SHELLS_OFFSET, downloaded } = dv;

test('one edit saved: the download holds the editor\'s save, under the picked name', async () => {
  const s = await session();
  const start = dv.sampleBytes();
  await dv.pick(s.page, start, 'my doom.exe');
  await dv.press(s.page, ...dv.pickKeys(6));
  await dv.type(s.page, '75\r');
  await dv.press(s.page, 'Escape', 'Enter');
  const end = await s.status();
  assert.equal(end.state, 'ended');
  assert.equal(end.saved, true);
  assert.match(await s.page.textContent('#outcome'), /^Saved/);
  const file = await downloaded(s.page);
  assert.equal(file.name, 'my doom.exe');
  const want = Buffer.from(start);
  want.set([75, 0, 0, 0], MAX_SHELLS_OFFSET);
  want.set(FIXED_BYTES, FIXED_BYTES_OFFSET);
  assert.equal(file.bytes.length, want.length);
  assert.ok(file.bytes.equals(want), 'the saved bytes');
  assert.deepEqual(s.errors, []);
  await s.context.close();
});

test('a preset, then DISCARD CHANGES at the exit question: no download offered', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(13));  // SUPER VALUES
  await dv.press(s.page, 'Escape');
  assert.equal(await dv.screenAsGolden(s.page, 'exit_confirmation'), dv.goldenText('exit_confirmation'));
  await dv.press(s.page, 'ArrowDown', 'Enter');
  const end = await s.status();
  assert.equal(end.state, 'ended');
  assert.equal(end.saved, false);
  assert.equal(await s.page.locator('.save-offer').count(), 0);
  await s.context.close();
});

test('no file picked: the program does not start and the page says what to do', async () => {
  const s = await session();
  assert.equal((await s.status()).state, 'idle');
  assert.equal(await s.page.isVisible('#screen'), false);
  assert.match(await s.page.textContent('#start'), /Choose the game file, or drop it here/);
  await s.context.close();
});

test('a file of 0 bytes shows zeros, and a save lengthens it', async () => {
  const s = await session();
  await dv.pick(s.page, new Uint8Array(0), 'empty.exe');
  assert.equal(await dv.screenAsGolden(s.page, 'panel_zeros'), dv.goldenText('panel_zeros'));
  await dv.press(s.page, ...dv.pickKeys(6));
  await dv.type(s.page, '75\r');
  await dv.press(s.page, 'Escape', 'Enter');
  const file = await downloaded(s.page);
  assert.equal(file.name, 'empty.exe');
  assert.ok(file.bytes.length >= MAX_SHELLS_OFFSET + 4);
  assert.deepEqual([...file.bytes.subarray(FIXED_BYTES_OFFSET, FIXED_BYTES_OFFSET + 4)], FIXED_BYTES);
  assert.deepEqual([...file.bytes.subarray(MAX_SHELLS_OFFSET, MAX_SHELLS_OFFSET + 4)], [75, 0, 0, 0]);
  assert.ok(file.bytes.subarray(0, FIXED_BYTES_OFFSET).every((b) => b === 0), 'zeros before the fixed bytes');
  await s.context.close();
});

for (const [what, keys] of [['Ctrl+C', 'Control+c'], ['Ctrl+Pause (the break key)', 'Control+Pause']]) {
  test(`${what} in the dialog: *Break* after the typed text, the prompt, then the end`, async () => {
    const s = await session();
    await dv.pick(s.page, dv.sampleBytes());
    await dv.press(s.page, ...dv.pickKeys(1));
    await dv.type(s.page, '12');
    await dv.press(s.page, keys);
    const rows = await dv.rowTexts(s.page);
    assert.equal(rows[15].slice(17, 48), '▌12*Break*                    ▌');
    assert.equal(rows[16].slice(0, 31), 'Hit any key to return to system');
    assert.equal((await s.status()).state, 'waiting');
    await dv.press(s.page, 'x');
    const end = await s.status();
    assert.equal(end.state, 'ended');
    assert.equal(end.exitCode, 0);
    assert.equal(end.saved, false);
    await s.context.close();
  });
}

test('an entry out of range, then a valid one', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(1));
  assert.equal(await dv.screenAsGolden(s.page, 'dialog_integer'), dv.goldenText('dialog_integer'));
  await dv.type(s.page, '201\r');
  assert.equal(await dv.screenAsGolden(s.page, 'dialog_invalid_entry'), dv.goldenText('dialog_invalid_entry'));
  await dv.press(s.page, ' ');
  assert.equal(await dv.screenAsGolden(s.page, 'dialog_integer'), dv.goldenText('dialog_integer'));
  await dv.type(s.page, '7\r');
  const rows = await dv.rowTexts(s.page);
  assert.equal(rows[2].slice(1, 22), 'INITIAL ARMOR  :  7  ');
  await s.context.close();
});

test('a paste into the dialog arrives as typed text', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(6));
  // Ctrl+V is the browser's: the page takes the paste it makes.
  const prevented = await s.page.evaluate(() => {
    const ev = new KeyboardEvent('keydown', { key: 'v', code: 'KeyV', ctrlKey: true, cancelable: true, bubbles: true });
    document.getElementById('typing').dispatchEvent(ev);
    return ev.defaultPrevented;
  });
  assert.equal(prevented, false);
  const waits = (await s.status()).waits;
  await s.page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', '75');
    document.getElementById('canvas').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  });
  await s.page.waitForFunction((w) => window.doomvalues.waits > w && window.doomvalues.state === 'waiting', waits);
  await dv.press(s.page, 'Enter');
  const rows = await dv.rowTexts(s.page);
  assert.equal(rows[7].slice(1, 22), 'MAX SHELLS     :  75 ');
  await s.context.close();
});

test('a fatal report is drawn on the screen with the key prompt', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(6));
  await dv.type(s.page, '75\r');
  // The file goes away under the editor: the save must fail.
  await s.page.evaluate(() => window.doomvalues.files().unlink('DOOM.EXE'));
  await dv.press(s.page, 'Escape', 'Enter');
  const rows = await dv.rowTexts(s.page);
  const report = rows.findIndex((r) => r && / in line 0 of module DVEDITOR at address /.test(r));
  assert.ok(report > 0, rows.join('\n'));
  assert.match(rows[report + 2], /^Hit any key to return to system/, rows.join('\n'));  // after the report's line end
  await dv.press(s.page, 'Enter');
  const end = await s.status();
  assert.equal(end.exitCode, 255);
  assert.match(await s.page.textContent('#report'), /in line 0 of module DVEDITOR/);
  await s.context.close();
});

test('while the program waits for a key, nothing is scheduled: no timer, no frame loop', async () => {
  const s = await dv.openPage(browser);
  await s.page.evaluate(() => {
    const calls = window.scheduled = { setTimeout: 0, setInterval: 0, requestAnimationFrame: 0 };
    for (const name of Object.keys(calls)) {
      const real = window[name].bind(window);
      window[name] = (...args) => { ++calls[name]; return real(...args); };
    }
  });
  await dv.pick(s.page, dv.sampleBytes());
  const atWait = await s.page.evaluate(() => ({ ...window.scheduled }));
  await dv.press(s.page, 'ArrowDown', 'ArrowDown', 'Enter');
  await dv.type(s.page, '60');
  const later = await s.page.evaluate(() => ({ ...window.scheduled }));
  assert.deepEqual(later, atWait, 'keys handled without scheduling anything');
  assert.equal(later.setInterval, 0);
  assert.equal(later.requestAnimationFrame, 0);
  await s.context.close();
});

test('a file dropped on the page runs like a chosen one, and the screen keeps the focus', async () => {
  const s = await session();
  await s.page.evaluate((base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'dropped.exe'));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, dv.sampleBytes().toString('base64'));
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  assert.equal(await dv.screenAsGolden(s.page, 'main_screen_sample'), dv.goldenText('main_screen_sample'));
  assert.equal(await s.page.evaluate(() => document.activeElement.id), 'typing');
  await s.page.click('summary');  // the help opens, and would take the focus
  await s.page.waitForFunction(() => document.activeElement.id === 'typing');
  await dv.press(s.page, 'Escape');
  assert.equal((await s.status()).state, 'ended');
  await s.context.close();
});

test('the cursor overlay: the underline while typing, the half block in insert mode', async () => {
  const s = await session();
  await dv.pick(s.page, dv.sampleBytes());
  assert.equal(await dv.overlayCursor(s.page), null, 'hidden in the menu');
  await dv.press(s.page, ...dv.pickKeys(1));
  await dv.type(s.page, '12');
  assert.deepEqual(await dv.overlayCursor(s.page), { column: 21, row: 15, shape: 'underline' });
  await dv.press(s.page, 'Home', 'Insert');
  assert.deepEqual(await dv.overlayCursor(s.page), { column: 19, row: 15, shape: 'half block' });
  // In the foreground colour of the cell under it, as VGA draws it: the typed text's bright white.
  assert.equal(await s.page.evaluate(() => getComputedStyle(document.getElementById('cursor')).backgroundColor),
               'rgb(255, 255, 255)');
  await s.context.close();
});
