// The page's own figures in headless Chromium, one run each:
//   paste: 16 KB, 256 KB and 1 MB of digits pasted into the MAX SHELLS entry
//     dialog, from the paste event to the program's next wait (bells counted);
//   blink: the renderer's style recalculations over 10 s waiting in the dialog
//     with the cursor shown (CDP Performance.getMetrics, RecalcStyleCount);
//   phone: the canvas box at 390x844 (touch, ratio 3);
//   ratios: device pixels per VGA pixel on 1280x800 at ratios 1 to 3;
//   size: the page's two files gzipped (-9).
// Builds nothing: run scripts/try-web --build build-web/site first
// (DV_WEB_SITE=DIR measures another copy of the page).
//   node bench/web-page.mjs [paste|blink|phone|ratios|size]...   (default all)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as dv from '../tests/web/support.mjs';

const want = process.argv.slice(2);
const wanted = (name) => want.length === 0 || want.includes(name);
const browser = await dv.launch();

async function inDialog(page) {
  await dv.pick(page, dv.sampleBytes());
  await dv.press(page, ...dv.pickKeys(6));  // MAX SHELLS
}

if (wanted('paste')) {
  for (const kb of [16, 256, 1024]) {
    const s = await dv.openPage(browser);
    await inDialog(s.page);
    const r = await s.page.evaluate(async (length) => {
      const status = window.doomvalues;
      const waits = status.waits, bells = status.bells;
      const data = new DataTransfer();
      data.setData('text/plain', '7'.repeat(length));
      const t0 = performance.now();
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      while (!(status.state === 'waiting' && status.waits > waits)) await new Promise((r) => setTimeout(r, 5));
      return { ms: performance.now() - t0, bells: status.bells - bells };
    }, kb * 1024);
    console.log(`paste ${kb} KB: ${r.ms.toFixed(0)} ms, ${r.bells} bells`);
    await s.context.close();
  }
}

if (wanted('blink')) {
  const s = await dv.openPage(browser);
  await inDialog(s.page);
  const cdp = await s.context.newCDPSession(s.page);
  await cdp.send('Performance.enable');
  const count = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'RecalcStyleCount').value;
  const before = await count();
  await new Promise((r) => setTimeout(r, 10000));
  console.log(`style recalculations in 10 s of dialog: ${(await count()) - before}`);
  await s.context.close();
}

async function canvasBox(options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  await page.goto(dv.pageUrl);
  await page.waitForFunction(() => window.doomvalues && window.doomvalues.state === 'idle');
  await dv.pick(page, dv.sampleBytes());
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, ratio: devicePixelRatio };
  });
  await context.close();
  return box;
}

if (wanted('phone')) {
  for (const [width, height] of [[390, 844], [820, 1180]]) {
    const b = await canvasBox({ viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    console.log(`canvas at ${width}x${height}: x ${b.x.toFixed(1)}, y ${b.y.toFixed(1)}, ${b.width.toFixed(1)}x${b.height.toFixed(1)} CSS px`);
  }
}

if (wanted('ratios')) {
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    const b = await canvasBox({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio });
    console.log(`ratio ${ratio}: canvas ${b.width.toFixed(2)}x${b.height.toFixed(2)} CSS px, ` +
                `${(b.width * ratio / 640).toFixed(3)} device px per VGA pixel`);
  }
}

await browser.close();

if (wanted('size')) {
  let total = 0;
  for (const name of ['index.html', 'doomvalues.js']) {
    const gz = gzipSync(readFileSync(join(dv.site, name)), { level: 9 }).length;
    total += gz;
  }
  console.log(`page gzipped: ${total} bytes (${(total / 1024).toFixed(1)} KiB)`);
}
