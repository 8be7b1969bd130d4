// How the screen is shown: every VGA pixel the same whole number of device
// pixels at any pixel ratio, a cursor blink that restyles nothing, and the
// screen's text for a screen reader.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as dv from './support.mjs';

let browser;
before(async () => { browser = await dv.launch(); });
after(async () => { await browser?.close(); });

for (const ratio of [1, 1.25, 1.5, 2, 3]) {
  test(`pixel ratio ${ratio} on 1280x800: each VGA pixel is the same square of whole device pixels`, async () => {
    const s = await dv.openPage(browser, null, null, { viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio });
    await dv.pick(s.page, dv.sampleBytes());
    const box = await s.page.locator('#canvas').boundingBox();
    const k = Math.round(box.width * ratio / 640);
    // Layout rounds to 1/64 of a CSS pixel.
    assert.ok(k >= 1 && Math.abs(box.width * ratio - 640 * k) < 0.1 && Math.abs(box.height * ratio - 400 * k) < 0.1,
              `${box.width}x${box.height} CSS px at ${ratio}`);
    // At least a CSS pixel per VGA pixel, never more than fits.
    assert.ok(box.width >= 640 && box.width <= 1280 - 24 && box.height <= 800 - 24, `${box.width} CSS px wide`);
    assert.equal(k, { 1: 1, 1.25: 2, 1.5: 2, 2: 3, 3: 3 }[ratio]);
    // What reaches the screen, device pixel by device pixel: the canvas, each
    // pixel a k by k square.
    const shot = dv.decodePng(await s.page.screenshot());
    const canvas = await dv.canvasPixels(s.page);
    // Where a box on a half device pixel lands is the browser's choice.
    const wrongAt = (left, top) => {
      let wrong = 0;
      for (let y = 0; y < 400 * k; ++y)
        for (let x = 0; x < 640 * k; ++x)
          if (shot.rgb[(top + y) * shot.width + left + x] !== canvas[Math.floor(y / k) * 640 + Math.floor(x / k)]) ++wrong;
      return wrong;
    };
    const xs = new Set([Math.floor(box.x * ratio), Math.ceil(box.x * ratio)]);
    const ys = new Set([Math.floor(box.y * ratio), Math.ceil(box.y * ratio)]);
    const fewest = Math.min(...[...xs].flatMap((x) => [...ys].map((y) => wrongAt(x, y))));
    assert.equal(fewest, 0, `device pixels not their VGA pixel's colour at ratio ${ratio}`);
    await s.context.close();
  });
}

test('the cursor blinks without restyling the page while the dialog waits', async () => {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes());
  await dv.press(s.page, ...dv.pickKeys(1));
  assert.equal((await dv.overlayCursor(s.page)).shape, 'underline');
  const cdp = await s.context.newCDPSession(s.page);
  await cdp.send('Performance.enable');
  const count = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'RecalcStyleCount').value;
  const first = await count();
  await s.page.waitForTimeout(2000);
  const recalcs = (await count()) - first;
  // A visibility animation restyles at every frame: 120 in 2 s.
  assert.ok(recalcs < 20, `${recalcs} style recalculations in 2 s`);
  // It still blinks: the overlay goes from shown to not.
  const seen = await s.page.evaluate(async () => {
    const el = document.getElementById('cursor'), got = new Set();
    const t0 = performance.now();
    while (performance.now() - t0 < 1200) {
      got.add(getComputedStyle(el).opacity);
      await new Promise((r) => setTimeout(r, 20));
    }
    return [...got].sort();
  });
  assert.deepEqual(seen, ['0', '1']);
  await s.context.close();
});

test('a screen reader follows the screen: labels, values and the highlighted item, then the outcome', async () => {
  const s = await dv.openPage(browser);
  await dv.pick(s.page, dv.sampleBytes());
  const mirror = s.page.locator('#mirror');
  assert.equal(await mirror.getAttribute('aria-live'), 'polite');
  const text = () => s.page.locator('body').ariaSnapshot();
  let tree = await text();
  assert.match(tree, /INITIAL ARMOR : 0\b/);
  assert.match(tree, /MAX SHELLS : 50\b/);
  assert.match(tree, /INITIAL ARMOR \(highlighted\)/);
  await dv.press(s.page, 'ArrowDown');
  tree = await text();
  assert.match(tree, /INITIAL HEALTH \(highlighted\)/);
  assert.doesNotMatch(tree, /INITIAL ARMOR \(highlighted\)/);
  await dv.press(s.page, 'ArrowUp', 'Enter');
  await dv.type(s.page, '12');
  tree = await text();
  assert.match(tree, /ENTER VALUE \( 0 TO 200 \)/);
  assert.match(tree, /INITIAL ARMOR \(highlighted\) 12 \(highlighted\)/);
  await dv.press(s.page, 'Enter');
  assert.match(await text(), /INITIAL ARMOR : 12\b/);
  await dv.press(s.page, 'Escape');
  assert.match(await text(), /SAVE CHANGES \(highlighted\)/);
  await dv.press(s.page, 'Enter');
  await s.page.waitForFunction(() => window.doomvalues.state === 'ended');
  // The end: the screen's text gone with the screen, the focus on what happened.
  assert.equal(await mirror.textContent(), '');
  assert.equal(await s.page.evaluate(() => document.activeElement.id), 'outcome');
  assert.match(await text(), /Saved\./);
  await s.context.close();
});
