// The page from file://: it loads its two files and then asks for nothing,
// through a whole run with a save and its download.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as dv from './support.mjs';

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

test('loaded from file://, the page makes no request after its own two files', async () => {
  const s = await dv.openPage(browser);
  assert.ok(dv.pageUrl.startsWith('file://'));
  const base = dv.pageUrl.slice(0, dv.pageUrl.lastIndexOf('/') + 1);
  assert.deepEqual(s.requests, [base + 'index.html', base + 'doomvalues.js']);
  s.requests.length = 0;
  // Anything that tried to leave would be seen here, whatever its scheme.
  const attempts = [];
  await s.context.route('**/*', (route) => { attempts.push(route.request().url()); route.abort(); });

  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(6));
  await dv.type(s.page, '75\r');
  await dv.press(s.page, 'Escape', 'Enter');
  const [download] = await Promise.all([s.page.waitForEvent('download'), s.page.locator('.save-offer a').last().click()]);
  assert.ok((await download.createReadStream()) !== null);
  await s.page.click('#again');
  await s.page.waitForFunction(() => window.doomvalues.state === 'waiting');
  await dv.press(s.page, 'Escape');

  // The saved file is a blob: URL of the page itself; nothing else was asked for.
  assert.deepEqual(s.requests.filter((u) => !u.startsWith('blob:')), []);
  assert.deepEqual(attempts.filter((u) => !u.startsWith('blob:')), []);
  assert.deepEqual(s.errors, []);
  await s.context.close();
});
