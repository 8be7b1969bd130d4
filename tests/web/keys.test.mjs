// The key table the native test runs (tests/data/web_keys.txt), here as the
// page's key handler uses it: a KeyboardEvent into the compiled table.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as dv from './support.mjs';

const NO_KEY = -1, BROWSER_KEY = -2;

function cases() {
  const out = [];
  for (const line of readFileSync(join(dv.root, 'tests/data/web_keys.txt'), 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [name, key, code, mods, want] = line.split('|').map((f) => f.trim());
    const field = (f) => f === '-' ? '' : f.startsWith('U+') ? String.fromCodePoint(parseInt(f.slice(2), 16)) : f;
    const [ch, scan] = want.split(' ').map(Number);
    out.push({
      name,
      init: { key: field(key), code: field(code), ctrlKey: mods.includes('C'), altKey: mods.includes('A'),
              shiftKey: mods.includes('S'), metaKey: mods.includes('M') },
      want: want === 'none' ? NO_KEY : want === 'browser' ? BROWSER_KEY : ch | scan << 8,
    });
  }
  return out;
}

let browser, session;
before(async () => {
  browser = await dv.launch();
  session = await dv.openPage(browser);
});
after(async () => { await browser?.close(); });

test('each case of the key table gives its PC key in the browser', async () => {
  const all = cases();
  assert.ok(all.length > 50);
  for (const c of all) {
    const got = await session.page.evaluate((init) => window.doomvalues.keyOfEvent(init), c.init);
    assert.equal(got, c.want, c.name);
  }
  assert.deepEqual(session.errors, []);
});
