// Drives the web page in the system's Chromium and reads its canvas back into
// cells: each 8 by 8 block is matched against the font's glyphs and its
// colours against the PC palette, then compared with the golden screens of
// the in-memory tests as far as pixels show them.
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
// Where the page was built (scripts/try-web --build DIR) and the sample file.
export const site = resolve(process.env.DV_WEB_SITE || join(root, 'build-web/site'));
export const fontFile = resolve(process.env.DV_WEB_FONT || join(root, 'build-web/generated/web/font8x8.bin'));
export const sampleFile = resolve(process.env.DV_SAMPLE || join(root, 'build/sample/DOOM.EXE'));
export const pageUrl = pathToFileURL(join(site, 'index.html')).href;

const WIDTH = 640, HEIGHT = 400, CELL = 8, COLUMNS = 80, ROWS = 50;

// The same sources the program is built from: the palette and code page 437.
function hexTable(path, start, count) {
  const text = readFileSync(join(root, path), 'utf8');
  const body = text.slice(text.indexOf(start));
  const values = [...body.matchAll(/0x([0-9A-Fa-f]{4,6})\b/g)].slice(0, count).map((m) => parseInt(m[1], 16));
  if (values.length !== count) throw new Error(`expected ${count} values in ${path}`);
  return values;
}
export const palette = hexTable('src/console/PcPalette.h', 'kPcPalette', 16);
const cp437 = hexTable('src/console/Cp437.h', 'kCp437', 256);
const font = readFileSync(fontFile);
if (font.length !== 2048) throw new Error('font: 2048 bytes expected in ' + fontFile);

const glyphKey = (code) => font.subarray(code * 8, code * 8 + 8).toString('hex');
const codesOfGlyph = new Map();
for (let code = 0; code < 256; ++code) {
  const k = glyphKey(code);
  if (!codesOfGlyph.has(k)) codesOfGlyph.set(k, []);
  codesOfGlyph.get(k).push(code);
}
const BLANK = '00'.repeat(8), SOLID = 'ff'.repeat(8);

// Code page 437 codes by their glyph's Unicode character, as the dumps show them.
const codeOfChar = new Map();
for (let code = 255; code >= 0; --code) codeOfChar.set(String.fromCodePoint(code === 255 ? 0x20 : cp437[code]), code);

function chromiumPath() {
  if (process.env.DV_CHROMIUM) return process.env.DV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) {
      // next
    }
  }
  throw new Error('no Chromium on PATH; set DV_CHROMIUM');
}

// One browser for a test file. Playwright starts it with an empty profile of
// its own; it has no network to reach and is told not to try.
export async function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to start as root (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A fresh page on the built site; every request it makes is noted. `init`
// (with `arg`) runs in the page before its own scripts; `options` are the
// browser context's (viewport, touch, pixel ratio).
export async function openPage(browser, init, arg, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 }, ...options });
  if (init) await context.addInitScript(init, arg);
  const s = await pageIn(context);
  return { context, ...s };
}

// Another page (a second tab) in the same browser context.
export async function pageIn(context) {
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.doomvalues && window.doomvalues.state === 'idle');
  return { page, requests, errors };
}

// An init script: the browser's chooser with write access, stood in for, on
// a file kept in the page (window.standInFile) that behaves as the File
// System Access API's does: a writable starts empty unless
// { keepExistingData: true }, takes raw data and { type: 'write', position,
// data }, 'seek' and 'truncate', and replaces the file only at close, with a
// new lastModified. Every write is noted. `permission` is what
// requestPermission answers; `abort` makes the chooser closed unchosen;
// `slowClose` holds each close (as a browser's check of the file may) until
// window.standInFile.letClose() is called, with standInFile.closing true meanwhile.
export function standInChooser({ base64, name, lastModified, permission = 'granted', abort = false, slowClose = false }) {
  const file = window.standInFile = {
    name, lastModified, bytes: Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)), writes: [], opened: [],
    // Another program writing the file.
    changeOutside(position, value) {
      file.bytes[position] = value;
      file.lastModified += 1000;
    },
    base64() {
      let text = '';
      for (const b of file.bytes) text += String.fromCharCode(b);
      return btoa(text);
    },
  };
  const toBytes = (data) => data instanceof Uint8Array ? data : new Uint8Array(data.buffer || data);
  const handle = {
    kind: 'file',
    name,
    getFile: async () => new File([file.bytes], name, { lastModified: file.lastModified }),
    requestPermission: async () => permission,
    createWritable: async (options = {}) => {
      file.opened.push({ keepExistingData: !!options.keepExistingData });
      let copy = options.keepExistingData ? file.bytes.slice() : new Uint8Array(0);
      let at = 0;
      const put = (position, data) => {
        const bytes = toBytes(data);
        if (position + bytes.length > copy.length) {
          const longer = new Uint8Array(position + bytes.length);
          longer.set(copy);
          copy = longer;
        }
        copy.set(bytes, position);
        at = position + bytes.length;
        file.writes.push({ position, length: bytes.length });
      };
      return {
        write: async (chunk) => {
          if (chunk && chunk.type === 'write') put(chunk.position ?? at, chunk.data);
          else if (chunk && chunk.type === 'seek') at = chunk.position;
          else if (chunk && chunk.type === 'truncate') copy = copy.slice(0, chunk.size);
          else put(at, chunk);
        },
        truncate: async (size) => { copy = copy.slice(0, size); },
        close: async () => {
          if (slowClose) {
            file.closing = true;
            await new Promise((resolve) => { file.letClose = resolve; });
            file.closing = false;
          }
          file.bytes = copy;
          file.lastModified += 1000;
        },
        abort: async () => {},
      };
    },
  };
  window.showOpenFilePicker = async () => {
    if (abort) throw new DOMException('The user aborted a request.', 'AbortError');
    return [handle];
  };
}

export function sampleBytes() { return readFileSync(sampleFile); }

const settled = () => ['waiting', 'ended'].includes(window.doomvalues.state);

// Picks a file as the chooser would and waits for the program's first wait.
export async function pick(page, bytes, name = 'DOOM.EXE') {
  await page.setInputFiles('#file', { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });
  await page.waitForFunction(settled);
}

// Presses keys one after another, each once the program waits again.
export async function press(page, ...keys) {
  for (const key of keys) {
    const waits = await page.evaluate(() => window.doomvalues.waits);
    await page.keyboard.press(key);
    await page.waitForFunction((w) => window.doomvalues.state === 'ended' ||
                                      (window.doomvalues.state === 'waiting' && window.doomvalues.waits > w), waits);
  }
}
export async function type(page, text) {
  for (const c of text) await press(page, c === '\r' ? 'Enter' : c);
}
// Item n of the menu, the bar on item 1.
export const pickKeys = (n) => [...Array(n - 1).fill('ArrowDown'), 'Enter'];

// The canvas as RGB numbers, 640 by 400.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  const rgba = Buffer.from(data, 'base64');
  const rgb = new Uint32Array(WIDTH * HEIGHT);
  for (let i = 0; i < rgb.length; ++i) rgb[i] = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
  return rgb;
}

// What one cell's pixels can show: the glyphs they fit, and the colours
// (null where no pixel shows one: a blank has no foreground, a solid block
// no background). Several readings when the glyph might be either way round.
function readCell(rgb, column, row) {
  const colours = [];
  const block = [];
  for (let y = 0; y < CELL; ++y)
    for (let x = 0; x < CELL; ++x) {
      const p = rgb[((row - 1) * CELL + y) * WIDTH + (column - 1) * CELL + x];
      block.push(p);
      if (!colours.includes(p)) colours.push(p);
    }
  const index = colours.map((p) => palette.indexOf(p));
  if (colours.length > 2 || index.includes(-1))
    return { block, error: 'colours ' + colours.map((p) => p.toString(16)).join(',') };
  const bits = (on) => {
    let hex = '';
    for (let y = 0; y < CELL; ++y) {
      let b = 0;
      for (let x = 0; x < CELL; ++x) if (block[y * CELL + x] === on) b |= 0x80 >> x;
      hex += b.toString(16).padStart(2, '0');
    }
    return hex;
  };
  if (colours.length === 1)
    return { block, black: colours[0] === palette[0], readings: [{ codes: codesOfGlyph.get(BLANK) || [], fg: null, bg: index[0] },
                        { codes: codesOfGlyph.get(SOLID) || [], fg: index[0], bg: null }] };
  const readings = [];
  for (const [on, off] of [[0, 1], [1, 0]]) {
    const codes = codesOfGlyph.get(bits(colours[on]));
    if (codes) readings.push({ codes, fg: index[on], bg: index[off] });
  }
  return { block, readings };
}

// A golden dump as cells: rows, the first and last row and column, the cursor.
export function readGolden(name) {
  const lines = readFileSync(join(root, 'tests/data', name + '.txt'), 'utf8').split('\n');
  const legend = new Map();
  for (const l of lines) { const m = /^([a-z])=([0-9A-F]{2})$/.exec(l); if (m) legend.set(m[1], parseInt(m[2], 16)); }
  const rows = new Map();
  let cursor = null;
  for (let i = 0; i < lines.length; ++i) {
    const m = /^(\d\d) (.*)$/.exec(lines[i]);
    if (m) {
      const chars = [...m[2]].map((ch) => codeOfChar.get(ch));
      const attrs = [...lines[i + 1].slice(3)].map((a) => legend.has(a) ? legend.get(a) : parseInt(a, 16));
      rows.set(Number(m[1]), chars.map((ch, k) => ({ ch, attr: attrs[k] })));
    }
    const c = /^cursor (\d+),(\d+) (.*)$/.exec(lines[i]);
    if (c) cursor = { column: Number(c[1]), row: Number(c[2]), shape: c[3] };
  }
  const numbers = [...rows.keys()];
  return { rows, firstRow: Math.min(...numbers), lastRow: Math.max(...numbers),
           lastColumn: rows.get(numbers[0]).length, cursor };
}

// The golden dump's format, written from what the canvas shows, taking the
// golden cell wherever the pixels cannot tell it apart.
function dump(cells, want) {
  let out = '';
  const legend = new Map();
  for (let r = want.firstRow; r <= want.lastRow; ++r) {
    let text = '', attrs = '';
    for (let c = 1; c <= want.lastColumn; ++c) {
      const cell = cells[r][c];
      text += cell.ch === null ? '?' : String.fromCodePoint(cell.ch === 255 ? 0x20 : cp437[cell.ch]);
      if (cell.attr === null) attrs += '?';
      else if ((cell.attr & 0xF0) === 0) attrs += '0123456789ABCDEF'[cell.attr & 15];
      else {
        if (!legend.has(cell.attr)) legend.set(cell.attr, String.fromCharCode(97 + legend.size));
        attrs += legend.get(cell.attr);
      }
    }
    out += String(r).padStart(2, '0') + ' ' + text + '\n   ' + attrs + '\n';
  }
  for (const [attr, letter] of legend) out += letter + '=' + attr.toString(16).toUpperCase().padStart(2, '0') + '\n';
  return out;
}

// True when the wanted cell, drawn, gives exactly these pixels.
function drawsAs(want, block) {
  const fg = palette[want.attr & 15], bg = palette[(want.attr >> 4) & 7];
  for (let y = 0; y < CELL; ++y)
    for (let x = 0; x < CELL; ++x)
      if (block[y * CELL + x] !== (font[want.ch * 8 + y] & (0x80 >> x) ? fg : bg)) return false;
  return true;
}

function resolveCell(read, want) {
  if (want && want.ch !== undefined && drawsAs(want, read.block)) return want;  // as far as pixels show it
  if (read.error) return { ch: null, attr: null };
  for (const r of read.readings) {
    if (!want || !r.codes.includes(want.ch)) continue;
    const fg = r.fg === null ? want.attr & 15 : r.fg;
    const bg = r.bg === null ? (want.attr >> 4) & 7 : r.bg;
    return { ch: want.ch, attr: fg | bg << 4 | (want.attr & 0x80) };
  }
  const r = read.readings[0];
  if (!r) return { ch: null, attr: null };
  return { ch: r.codes[0], attr: (r.fg ?? 0) | (r.bg ?? 0) << 4 };
}

// The cursor as the overlay shows it, in the golden's words.
export async function overlayCursor(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    const el = document.getElementById('cursor');
    if (getComputedStyle(el).display === 'none') return null;
    const box = el.getBoundingClientRect();
    const pixel = canvas.width / 640;
    const x = (box.left - canvas.left) / pixel, y = (box.top - canvas.top) / pixel, h = box.height / pixel;
    return { column: Math.round(x / 8) + 1, row: Math.floor(y / 8) + 1,
             shape: Math.round(h) === 2 ? 'underline' : Math.round(h) === 4 ? 'half block' : 'height ' + h };
  });
}

// The screen as the canvas shows it, in the golden's format (with the cursor
// line and, for the editor's whole area, the check that all else is black).
export async function screenAsGolden(page, name) {
  const want = readGolden(name);
  const rgb = await canvasPixels(page);
  const cells = [];
  for (let r = 1; r <= ROWS; ++r) {
    cells[r] = [];
    for (let c = 1; c <= COLUMNS; ++c) {
      const w = want.rows.get(r)?.[c - 1];
      cells[r][c] = resolveCell(readCell(rgb, c, r), w);
    }
  }
  let out = dump(cells, want);
  const shown = await overlayCursor(page);
  const cursor = shown ? `${shown.column},${shown.row} ${shown.shape}`
                       : `${want.cursor.column},${want.cursor.row} hidden`;  // a hidden cursor shows no place
  out += 'cursor ' + cursor + '\n';
  if (want.lastRow >= 32 && want.lastColumn >= 52) {
    outer: for (let r = 1; r <= ROWS; ++r)
      for (let c = 1; c <= COLUMNS; ++c) {
        if (r <= want.lastRow && c <= want.lastColumn) continue;
        if (!readCell(rgb, c, r).black) {
          out += `not black outside: column ${c}, row ${r}\n`;
          break outer;
        }
      }
  }
  return out;
}

export function goldenText(name) { return readFileSync(join(root, 'tests/data', name + '.txt'), 'utf8'); }

// The text of a row as the canvas shows it (the first glyph each cell fits).
export async function rowTexts(page) {
  const rgb = await canvasPixels(page);
  const rows = [];
  for (let r = 1; r <= ROWS; ++r) {
    let text = '';
    for (let c = 1; c <= COLUMNS; ++c) {
      const read = readCell(rgb, c, r);
      const reading = read.readings?.[0];
      const code = reading ? (reading.codes.includes(32) ? 32 : reading.codes[0]) : null;
      text += code === null ? '?' : String.fromCodePoint(cp437[code]);
    }
    rows[r] = text;
  }
  return rows;
}

export function tempDir() {
  const dir = mkdtempSync(join(tmpdir(), 'dvweb-'));
  return { path: dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// What a save writes: the fixed four bytes, and here MAX SHELLS.
export const FIXED_BYTES_OFFSET = 324772, FIXED_BYTES = [0x00, 0xC7, 0x45, 0x2E];
export const MAX_SHELLS_OFFSET = 548352;
// The bytes after MAX SHELLS set to `shells` and saved.
export function savedWithShells(start, shells) {
  const want = Buffer.from(start);
  want.writeInt32LE(shells, MAX_SHELLS_OFFSET);
  want.set(FIXED_BYTES, FIXED_BYTES_OFFSET);
  return want;
}
// Keys: MAX SHELLS set to the digits typed, then Esc and SAVE CHANGES.
export async function saveShells(page, digits) {
  await press(page, ...pickKeys(6));
  await type(page, digits + '\r');
  await press(page, 'Escape', 'Enter');
  await page.waitForFunction(() => window.doomvalues.state === 'ended');
}

// The newest offered download, taken: its name and bytes.
export async function downloaded(page) {
  const link = page.locator('.save-offer a').last();
  if (!(await link.isVisible())) throw new Error('no download offered');
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  const dir = tempDir();
  try {
    const path = dir.path + '/saved';
    await download.saveAs(path);
    return { name: download.suggestedFilename(), bytes: readFileSync(path) };
  } finally {
    dir.remove();
  }
}

// A PNG screenshot (8 bits a channel, RGB or RGBA, not interlaced) as RGB
// numbers: { width, height, rgb }.
export function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) throw new Error('PNG form not read here');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  const rgb = new Uint32Array(width * height);
  for (let i = 0; i < rgb.length; ++i)
    rgb[i] = pixels[i * channels] << 16 | pixels[i * channels + 1] << 8 | pixels[i * channels + 2];
  return { width, height, rgb };
}
