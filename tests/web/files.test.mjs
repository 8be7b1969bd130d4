// The user's file on the page: write-back of a save's own bytes only, never
// over another program's change or another tab's run; saved results kept
// until taken, and a warning before they are lost; files the page cannot
// open said plainly; the stand-in file made by the program itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as dv from './support.mjs';

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

const status = (page) => page.evaluate(() => ({ ...window.doomvalues, timings: undefined }));
const standIn = (extra = {}) => ({ base64: dv.sampleBytes().toString('base64'), name: 'DOOM2.EXE',
                                    lastModified: 1700000000000, ...extra });
const fileNow = async (page) => Buffer.from(await page.evaluate(() => window.standInFile.base64()), 'base64');

async function openWriteBack(page) {
  await page.click('#pick-writeback');
  await page.waitForFunction(() => ['waiting', 'ended'].includes(window.doomvalues.state));
}

test('write-back writes only the bytes the save changed, into the file kept, and the next run starts from it', async () => {
  const s = await dv.openPage(browser, dv.standInChooser, standIn());
  assert.match(await s.page.textContent('#writeback-choice'), /There is no undo/);
  await openWriteBack(s.page);
  assert.match(await s.page.textContent('#open-file'), /Editing DOOM2\.EXE itself/);
  await dv.saveShells(s.page, '75');
  const end = await status(s.page);
  assert.equal(end.saved, true);
  assert.equal(end.exitCode, 0);
  assert.ok((await fileNow(s.page)).equals(dv.savedWithShells(dv.sampleBytes(), 75)), 'the file after the save');
  const first = await s.page.evaluate(() => ({ opened: window.standInFile.opened, writes: window.standInFile.writes }));
  assert.deepEqual(first.opened, [{ keepExistingData: true }]);
  // The four fixed bytes and the one value's changed byte, nowhere else.
  assert.deepEqual(first.writes, [{ position: dv.FIXED_BYTES_OFFSET, length: 4 }, { position: dv.MAX_SHELLS_OFFSET, length: 1 }]);
  assert.match(await s.page.textContent('#outcome'), /Written back into DOOM2\.EXE/);
  assert.equal(await s.page.locator('.save-offer').count(), 0);

  // Run again: its start is the save just written (not a file changed outside).
  await s.page.click('#again');
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  await dv.saveShells(s.page, '80');
  assert.equal((await status(s.page)).saved, true);
  assert.match(await s.page.textContent('#outcome'), /Written back into DOOM2\.EXE/);
  assert.ok((await fileNow(s.page)).equals(dv.savedWithShells(dv.sampleBytes(), 80)), 'the second save');
  assert.deepEqual(s.errors, []);
  await s.context.close();
});

test('a file changed by another program since the pick: nothing written back, the save offered instead', async () => {
  const s = await dv.openPage(browser, dv.standInChooser, standIn());
  await openWriteBack(s.page);
  await s.page.evaluate(() => window.standInFile.changeOutside(100, 0x41));
  await dv.saveShells(s.page, '75');
  const end = await status(s.page);
  assert.equal(end.saved, false);
  assert.equal(end.exitCode, 0);
  assert.deepEqual(await s.page.evaluate(() => window.standInFile.writes), []);
  const other = Buffer.from(dv.sampleBytes());
  other[100] = 0x41;
  assert.ok((await fileNow(s.page)).equals(other), 'the other program\'s change stays');
  assert.match(await s.page.textContent('#outcome'), /changed by another program.*nothing was written back/);
  const file = await dv.downloaded(s.page);
  assert.ok(file.bytes.equals(dv.savedWithShells(dv.sampleBytes(), 75)), 'the save, offered for download');
  await s.context.close();
});

test('two tabs on one file in write-back: the second starts nothing and says the file is open in the other', async () => {
  const s = await dv.openPage(browser, dv.standInChooser, standIn());
  const second = await dv.pageIn(s.context);
  await openWriteBack(s.page);
  await second.page.click('#pick-writeback');
  await second.page.waitForFunction(() => !document.getElementById('notice').hidden);
  assert.match(await second.page.textContent('#notice'), /DOOM2\.EXE is open in another tab/);
  assert.equal((await status(second.page)).state, 'idle');
  assert.equal(await second.page.isVisible('#screen'), false);
  // Once the first tab's run has ended, its lock is gone.
  await dv.press(s.page, 'Escape');
  await second.page.click('#pick-writeback');
  await second.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  await dv.press(second.page, 'Escape');
  await s.context.close();
});

test('a program that cannot be loaded: said, nothing changed, the file free for the next run', async () => {
  const s = await dv.openPage(browser, dv.standInChooser, standIn());
  // The next instantiation of the program fails, as on a browser out of memory.
  await s.page.evaluate(() => {
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = (...args) => {
      WebAssembly.instantiate = instantiate;
      return Promise.reject(new Error('out of memory'));
    };
  });
  await s.page.click('#pick-writeback');
  await s.page.waitForFunction(() => !document.getElementById('notice').hidden);
  assert.match(await s.page.textContent('#notice'), /could not be started \(.*out of memory.*\)\. Nothing was changed/);
  assert.equal((await status(s.page)).state, 'idle');
  assert.equal(await s.page.isVisible('#screen'), false);
  // Its lock was given back: a second tab on the same file starts.
  const second = await dv.pageIn(s.context);
  await second.page.click('#pick-writeback');
  await second.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  await dv.press(second.page, 'Escape');
  await second.page.waitForFunction(() => window.doomvalues.state === 'ended');
  assert.ok((await fileNow(s.page)).equals(dv.sampleBytes()), 'the file untouched');
  await s.context.close();
});

test('a saved result stays offered through the next run until taken; unsaved work asks before the page closes', async () => {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes(), 'mine.exe');
  // A real key press: a beforeunload warning needs the user's activation.
  await dv.press(s.page, 'ArrowDown', 'ArrowUp');
  const asks = async () => {
    const asked = s.page.waitForEvent('dialog');
    await s.page.close({ runBeforeUnload: true });
    const dialog = await asked;
    assert.equal(dialog.type(), 'beforeunload');
    await dialog.dismiss();
    assert.equal(s.page.isClosed(), false);
  };
  await asks();  // while the editor runs
  await dv.saveShells(s.page, '75');
  await s.page.click('#again');
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  assert.equal(await s.page.locator('.save-offer a').count(), 1, 'kept while the next run goes on');
  await dv.press(s.page, 'Escape');
  assert.equal(await s.page.locator('.save-offer a').count(), 1, 'and after it');
  await asks();  // a save not downloaded
  const file = await dv.downloaded(s.page);
  assert.equal(file.name, 'mine.exe');
  assert.ok(file.bytes.equals(dv.savedWithShells(dv.sampleBytes(), 75)));
  // Nothing left to lose: the page closes without asking.
  s.page.on('dialog', (d) => assert.fail('asked ' + d.type()));
  await s.page.close({ runBeforeUnload: true });
  await s.page.waitForEvent('close');
  await s.context.close();
});

test('a save still being written back asks before the page closes, and lands', async () => {
  const s = await dv.openPage(browser, dv.standInChooser, standIn({ slowClose: true }));
  await openWriteBack(s.page);
  await dv.press(s.page, ...dv.pickKeys(6));
  await dv.type(s.page, '75\r');
  await dv.press(s.page, 'Escape');
  await s.page.keyboard.press('Enter');  // the save: its end waits for the write-back
  await s.page.waitForFunction(() => window.standInFile.closing === true);
  const asked = s.page.waitForEvent('dialog');
  await s.page.close({ runBeforeUnload: true });
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  await s.page.evaluate(() => window.standInFile.letClose());
  await s.page.waitForFunction(() => window.doomvalues.state === 'ended');
  assert.match(await s.page.textContent('#outcome'), /Written back into DOOM2\.EXE/);
  assert.ok((await fileNow(s.page)).equals(dv.savedWithShells(dv.sampleBytes(), 75)), 'the file after the save');
  // Written back: nothing left to lose.
  s.page.on('dialog', (d) => assert.fail('asked ' + d.type()));
  await s.page.close({ runBeforeUnload: true });
  await s.page.waitForEvent('close');
  await s.context.close();
});

test('a saved result can be dropped, and a later save of the same run replaces it', async () => {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes());
  await dv.saveShells(s.page, '75');
  await s.page.click('#again');
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  await dv.saveShells(s.page, '80');
  assert.equal(await s.page.locator('.save-offer').count(), 1, 'the second save holds the first');
  const file = await dv.downloaded(s.page);
  assert.ok(file.bytes.equals(dv.savedWithShells(dv.sampleBytes(), 80)));
  await dv.pick(s.page, dv.sampleBytes());
  await dv.saveShells(s.page, '90');
  await s.page.click('.save-offer button');
  assert.equal(await s.page.locator('.save-offer').count(), 0);
  await s.context.close();
});

// Real files and a real folder dropped through the browser's own drag and drop.
async function dropPaths(page, paths) {
  const cdp = await page.context().newCDPSession(page);
  const box = await page.locator('#drop').boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
}

test('files said plainly: a folder, two files, a closed chooser, a refused permission start nothing', async () => {
  const dir = dv.tempDir();
  try {
    const folder = join(dir.path, 'GAME');
    mkdirSync(folder);
    const one = join(dir.path, 'DOOM.EXE'), two = join(dir.path, 'DOOM2.EXE');
    writeFileSync(one, dv.sampleBytes());
    writeFileSync(two, dv.sampleBytes());
    const s = await dv.openPage(browser);
    const notice = async () => { await s.page.waitForFunction(() => !document.getElementById('notice').hidden);
                                 return s.page.textContent('#notice'); };
    await dropPaths(s.page, [folder]);
    assert.match(await notice(), /GAME is a folder: drop the game file itself/);
    await dropPaths(s.page, [one, two]);
    assert.match(await notice(), /2 files were dropped: drop one/);
    assert.equal((await status(s.page)).state, 'idle');
    assert.deepEqual(s.errors, []);
    // One real file dropped runs, and the page names it.
    await dropPaths(s.page, [one]);
    await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
    assert.equal(await s.page.isVisible('#notice'), false);
    assert.match(await s.page.textContent('#open-file'), /Editing a copy of DOOM\.EXE/);
    await s.context.close();
  } finally {
    dir.remove();
  }
  for (const [chooser, said] of [[{ abort: true }, /No file was chosen/],
                                 [{ permission: 'denied' }, /not allowed to change DOOM2\.EXE/]]) {
    const s = await dv.openPage(browser, dv.standInChooser, standIn(chooser));
    await s.page.click('#pick-writeback');
    await s.page.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.match(await s.page.textContent('#notice'), said);
    assert.equal((await status(s.page)).state, 'idle');
    await s.context.close();
  }
});

test('the stand-in file: made by the program in the page, the bytes doomvalues-make-sample writes', async () => {
  const s = await dv.openPage(browser);
  await s.page.click('#try-sample');
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  assert.match(await s.page.textContent('#open-file'), /stand-in file \(not the game\)/);
  assert.equal(await dv.screenAsGolden(s.page, 'main_screen_sample'), dv.goldenText('main_screen_sample'));
  const made = Buffer.from(await s.page.evaluate(() => {
    const bytes = window.doomvalues.files().readFile('DOOM.EXE');
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }), 'base64');
  assert.ok(made.equals(dv.sampleBytes()), 'the same bytes as the sample maker\'s');
  await dv.saveShells(s.page, '75');
  const file = await dv.downloaded(s.page);
  assert.ok(file.bytes.equals(dv.savedWithShells(dv.sampleBytes(), 75)));
  assert.deepEqual(s.errors, []);
  await s.context.close();
});
