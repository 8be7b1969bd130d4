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
  assert.equal(await s.page.isVisible('#save-offer'), false);
  assert.match(await s.page.textContent('#outcome'), /Not changed/);
  assert.deepEqual(s.errors, []);
  await s.context.close();
});
