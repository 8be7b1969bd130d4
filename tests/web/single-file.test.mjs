// The page as the one file that is downloaded, doomvalues-web.html, opened
// from disk: its inline script runs under its own policy (allowed by hash,
// nothing from anywhere else), and a whole edit and save works as on the
// two-file page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import * as dv from './support.mjs';

const singleUrl = pathToFileURL(join(dv.site, 'doomvalues-web.html')).href;

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

test('the one-file page from file:// loads nothing else, shows the main screen and saves an edit', async () => {
  const s = await dv.openPage(browser);
  s.requests.length = 0;
  await s.page.goto(singleUrl);
  await s.page.waitForFunction(() => window.doomvalues && window.doomvalues.state === 'idle');
  assert.deepEqual(s.requests, [singleUrl]);
  const policy = await s.page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  // The one inline script by its hash, and nothing else: no 'self', no 'unsafe-inline'.
  const scripts = policy.split(';').map((d) => d.trim()).filter((d) => d.startsWith('script-src'));
  assert.equal(scripts.length, 1);
  assert.match(scripts[0], /^script-src 'sha256-[A-Za-z0-9+/]+=*' 'wasm-unsafe-eval'$/);

  const start = dv.sampleBytes();
  await dv.pick(s.page, start);
  assert.equal(await dv.screenAsGolden(s.page, 'main_screen_sample'), dv.goldenText('main_screen_sample'));
  await dv.saveShells(s.page, '75');
  const saved = await dv.downloaded(s.page);
  assert.deepEqual(saved.bytes, dv.savedWithShells(start, 75));
  assert.deepEqual(s.requests.filter((u) => !u.startsWith('blob:')), [singleUrl]);
  assert.deepEqual(s.errors, []);
  await s.context.close();
});
