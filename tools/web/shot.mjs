// make screenshots, the web part: the page in headless Chromium after a right answer, saved as PNG.
//
//   node tools/web/shot.mjs FOLDER FILE.png     FOLDER: the built page
import { expandKeys, KEYBOARD, launchBrowser, settled, startServer } from './browser.mjs';

const [folder = 'build/web', file = 'docs/web.png'] = process.argv.slice(2);
const server = await startServer(folder);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 760, height: 720, deviceScaleFactor: 1 });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.goto(server.url);
  await page.evaluate(() => window.tolvane.ready);
  const presses = expandKeys('START,START,UP*12,A');
  for (const name of presses) await page.keyboard.press(KEYBOARD[name]);
  await settled(page, presses.length);
  const pad = await page.evaluate(() => document.querySelector('.pad').getBoundingClientRect().bottom);
  await page.screenshot({ path: file, clip: { x: 0, y: 0, width: 760, height: Math.ceil(pad) + 12 } });
  console.log(`${file}: the page after a right answer`);
} finally {
  await browser.close();
  server.stop();
}
