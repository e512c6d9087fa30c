// The game played through the page with real key events, mouse clicks and touches on its buttons,
// held at every step to the rows the PC-board and cartridge tests use.
import assert from 'node:assert/strict';
import test from 'node:test';

import { expandKeys, KEYBOARD, settled } from '../../tools/web/browser.mjs';
import { assertRows, journey, openGame, play, withPage } from './support.mjs';

const steps = journey();

test('the page', async (t) => {
  await withPage(async (browser, url) => {
    for (const how of ['keyboard', 'mouse']) {
      await t.test(`a game played with the ${how}`, async () => {
        const page = await openGame(browser, url);
        for (const step of steps) {
          await play(page, step.keys, how);
          await assertRows(page, step);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }

    await t.test('touches on a phone held upright', async () => {
      const page = await openGame(browser, url, { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      for (const step of steps.slice(0, 4)) {
        const presses = await page.evaluate(() => window.tolvane.presses);
        const names = expandKeys(step.keys);
        for (const name of names) await page.tap(`button[data-key="${name}"]`);
        await settled(page, presses + names.length);
        await assertRows(page, step);
      }
      await page.close();
    });

    await t.test('presses that come faster than the game are each played once, in order', async () => {
      const page = await openGame(browser, url);
      // All in one task, so the game cannot run between them.
      const keys = ['START', 'START', ...Array(12).fill('UP'), 'A'].map((name) => KEYBOARD[name]);
      await page.evaluate((keys) => {
        for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true }));
      }, keys);
      await settled(page, keys.length);
      await assertRows(page, steps.find((step) => step.what === 'a right answer'));
      await page.close();
    });

    await t.test('a key before the title is drawn is not played', async () => {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => {
        document.addEventListener('DOMContentLoaded', () =>
          window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', cancelable: true })));
      });
      await page.goto(url);
      await page.evaluate(() => window.tolvane.ready);
      await settled(page, 0);
      await assertRows(page, steps[0]);
      await page.close();
    });

    await t.test("the keys lose the browser's own meaning", async () => {
      const blank = await browser.newPage();
      await blank.goto(`${url}?before`);
      // A window small enough for the page to scroll.
      await blank.setViewport({ width: 360, height: 300 });
      await blank.goto(url);
      await blank.evaluate(() => window.tolvane.ready);
      await blank.evaluate(() => {
        window.unprevented = [];
        window.addEventListener('keydown', (event) => { if (!event.defaultPrevented) window.unprevented.push(event.key); });
      });
      for (const name of ['DOWN', 'DOWN', 'SELECT', 'RIGHT', 'UP', 'LEFT', 'A', 'B', 'L', 'R', 'START', 'A', 'SELECT']) {
        await blank.keyboard.press(KEYBOARD[name]);
      }
      await settled(blank, 13);
      assert.deepEqual(await blank.evaluate(() => window.unprevented), []);
      assert.equal(await blank.evaluate(() => window.scrollY), 0, 'the arrows scrolled the page');
      assert.equal(blank.url(), url, 'Backspace went back');
      await blank.close();
    });
  });
});
