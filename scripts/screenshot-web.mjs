// The page as a user sees it, for the README (run by scripts/screenshot-web).
import * as dv from '../tests/web/support.mjs';

const out = process.argv[2];
const browser = await dv.launch();
const s = await dv.openPage(browser);
await s.page.setViewportSize({ width: 1304, height: 1000 });
await dv.pick(s.page, dv.sampleBytes(), 'DOOM.EXE');
await dv.press(s.page, ...dv.pickKeys(2));
await dv.type(s.page, '150');
// The cursor's blink is a CSS animation: held still, visible, for the picture.
await s.page.addStyleTag({ content: '#cursor { animation: none !important; }' });
await s.page.screenshot({ path: out, fullPage: true });
await browser.close();
