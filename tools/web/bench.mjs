// make bench, the web part: the page in headless Chromium on this machine, each figure against its
// goal. Times are medians of repeated runs, read from the page's own clock; sizes are exact.
//
//   node tools/web/bench.mjs [FOLDER]     FOLDER: the built page (default build/web)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { KEYBOARD, launchBrowser, settled, startServer } from './browser.mjs';

const LOADS = 15;
const LOAD_GOAL = 300, KEY_GOAL = 16, SIZE_GOAL = 64 * 1024;
// Through the title and help, then round the main screen, the answers, hints and both dialogs.
const PRESSES = ['START', 'START', ...Array(4).fill(
  ['UP', 'RIGHT', 'A', 'B', 'DOWN', 'LEFT', 'A', 'START', 'B', 'A', 'B', 'R', 'SELECT', 'DOWN', 'DOWN', 'A',
    'UP', 'R', 'L', 'A', 'START', 'A', 'L', 'RIGHT', 'A', 'UP']).flat()];

let misses = 0;

function report(what, value, unit, goal, goalText, note = '') {
  const met = value <= goal;
  misses += !met;
  const shown = unit === 'ms' ? value.toFixed(1) : value.toLocaleString('en');
  console.log(`  ${what.padEnd(56)} ${shown.padStart(11)} ${unit.padEnd(6)}  goal ${goalText.padEnd(32)} ${met ? 'met' : 'MISSED'}${note ? `  (${note})` : ''}`);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Timestamps from the page's clock: each picture drawn, and each key as the page first sees it.
function stamp() {
  window.bench = { draws: [], keys: [] };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    window.bench.draws.push(performance.now());
    return result;
  };
  window.addEventListener('keydown', () => window.bench.keys.push(performance.now()), { capture: true });
}

async function loadFigure(browser, url) {
  const times = [];
  for (let i = 0; i < LOADS; i++) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(stamp);
    await page.goto(url);
    await page.evaluate(() => window.tolvane.ready);
    times.push(await page.evaluate(() => window.bench.draws[0]));
    await page.close();
  }
  const sorted = [...times].sort((a, b) => a - b);
  report('page load to the title drawn', median(times), 'ms', LOAD_GOAL, `${LOAD_GOAL} ms`,
    `median of ${LOADS} loads, uncached; ${sorted[0].toFixed(1)} to ${sorted[sorted.length - 1].toFixed(1)}`);
}

async function keyFigure(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(stamp);
  await page.goto(url);
  await page.evaluate(() => window.tolvane.ready);
  for (let i = 0; i < PRESSES.length; i++) {
    await page.keyboard.press(KEYBOARD[PRESSES[i]]);
    await settled(page, i + 1);
  }
  const { draws, keys } = await page.evaluate(() => window.bench);
  if (keys.length !== PRESSES.length || draws.length !== PRESSES.length + 1) {
    throw new Error(`${keys.length} keys and ${draws.length} pictures for ${PRESSES.length} presses`);
  }
  const delays = keys.map((key, i) => draws[i + 1] - key);
  const sorted = [...delays].sort((a, b) => a - b);
  report('key press to the new screen drawn', median(delays), 'ms', KEY_GOAL, `${KEY_GOAL} ms (one display frame)`,
    `median of ${delays.length}; 90% within ${sorted[Math.floor(0.9 * sorted.length)].toFixed(1)}, slowest ${sorted[sorted.length - 1].toFixed(1)}`);
  await page.close();
}

function sizeFigure(folder) {
  const files = fs.readdirSync(folder).filter((name) => fs.statSync(path.join(folder, name)).isFile()).sort();
  let raw = 0, packed = 0;
  const parts = [];
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(folder, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    parts.push(`${name} ${bytes.length.toLocaleString('en')} (${gz.toLocaleString('en')})`);
  }
  report(`size of ${path.basename(folder)}/, gzip-compressed (${files.length} files)`, packed, 'bytes', SIZE_GOAL, '65,536 (64 KiB)',
    `${raw.toLocaleString('en')} bytes uncompressed`);
  console.log(`    ${parts.join(', ')}`);
}

const folder = process.argv[2] || 'build/web';
const server = await startServer(folder);
const browser = await launchBrowser();
try {
  console.log(`Web page ${folder} in headless Chromium ${(await browser.version()).replace(/^\D*/, '')} (times from the page's clock):`);
  await loadFigure(browser, server.url);
  await keyFigure(browser, server.url);
  sizeFigure(folder);
} finally {
  await browser.close();
  server.stop();
}
if (misses) console.log(`${misses} figure${misses === 1 ? '' : 's'} miss${misses === 1 ? 'es' : ''} the goal.`);
