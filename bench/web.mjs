// The web page's two timings in headless Chromium, medians over runs:
//   file chosen -> first frame: from the chooser's change event to the first
//     cells drawn on the canvas (the program made, started, the file copied in);
//   key event -> canvas drawn: from a KeyboardEvent's time stamp to the
//     program's drawing for it (15 Downs in the menu; 3 digits typed in the
//     entry dialog).
// Builds nothing: run scripts/try-web --build build-web/site first.
// Also the sizes of the page's two files, as they are and gzipped (-9).
//   node bench/web.mjs [runs]     (default 9)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as dv from '../tests/web/support.mjs';

const runs = Number(process.argv[2] || 9);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const browser = await dv.launch();
const first = [], menu = [], typing = [];
for (let i = 0; i < runs; ++i) {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes());
  first.push(await s.page.evaluate(() => window.doomvalues.timings.firstFrame));
  await dv.press(s.page, ...Array(15).fill('ArrowDown'), 'ArrowDown');  // back on item 1
  menu.push(...(await s.page.evaluate(() => window.doomvalues.timings.keys.splice(0))));
  await dv.press(s.page, 'Enter');
  await s.page.evaluate(() => window.doomvalues.timings.keys.splice(0));
  await dv.type(s.page, '123');
  typing.push(...(await s.page.evaluate(() => window.doomvalues.timings.keys.splice(0))));
  await s.context.close();
}
await browser.close();
const ms = (x) => x.toFixed(1);
let total = 0;
for (const name of ['index.html', 'doomvalues.js']) {
  const bytes = readFileSync(join(dv.site, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`${name}: ${bytes.length} bytes, gzipped ${gz}`);
}
console.log(`page and script (the .wasm inside), gzipped: ${total} bytes (${(total / 1024).toFixed(1)} KiB)`);
console.log(`runs: ${runs}`);
console.log(`file chosen -> first frame, ms: median ${ms(median(first))} (min ${ms(Math.min(...first))}, max ${ms(Math.max(...first))})`);
console.log(`key event -> canvas drawn, menu move, ms: median ${ms(median(menu))} (max ${ms(Math.max(...menu))}, ${menu.length} keys)`);
console.log(`key event -> canvas drawn, typing in the dialog, ms: median ${ms(median(typing))} (max ${ms(Math.max(...typing))}, ${typing.length} keys)`);
