// What the web page's tests share: the served page in a fresh browser, the journey from web-fixtures,
// and the game played through the page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { expandKeys, KEYBOARD, launchBrowser, settled, startServer } from '../../tools/web/browser.mjs';

// The journey's steps: what, keys, rows (null: not checked) and, at some, the cartridge's picture.
export function journey() {
  const fixtures = process.env.TOLVANE_FIXTURES;
  if (!fixtures) throw new Error('TOLVANE_FIXTURES names the web-fixtures program (ctest sets it)');
  return JSON.parse(execFileSync(fixtures, { maxBuffer: 64 << 20 }));
}

// Runs `body(browser, url)` against the page in TOLVANE_WEB, then stops the browser and the server.
export async function withPage(body) {
  const server = await startServer(process.env.TOLVANE_WEB || 'build/web');
  let browser;
  try {
    browser = await launchBrowser();
    await body(browser, server.url);
  } finally {
    if (browser) await browser.close();
    server.stop();
  }
}

// A new tab on the page with the title drawn; what the page logs as errors is collected in `errors`.
export async function openGame(browser, url, viewport = { width: 800, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  await page.goto(url);
  await page.evaluate(() => window.tolvane.ready);
  return page;
}

// Presses each button of `keys` ("UP*12,A") with its key or its on-screen button, then waits until
// the game has taken them all.
export async function play(page, keys, how = 'keyboard') {
  const total = await page.evaluate(() => window.tolvane.presses);
  const names = expandKeys(keys);
  for (const name of names) {
    if (how === 'keyboard') await page.keyboard.press(KEYBOARD[name]);
    else await page.click(`button[data-key="${name}"]`);
  }
  await settled(page, total + names.length);
}

export async function assertRows(page, step) {
  const rows = await page.evaluate(() => window.tolvane.rows());
  const want = step.rows.map((row, r) => (row === null ? rows[r] : row));
  assert.deepEqual(rows, want, `${step.what}: the rows\n${rows.map((row, r) => `${String(r).padStart(2)}|${row}`).join('\n')}`);
}
