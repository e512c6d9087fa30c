// The page around the screen: what it tells a reader, the rows for screen readers, the screen's
// whole-number scale on a PC and on a phone, no request outside the folder, and no work while the
// game waits.
import assert from 'node:assert/strict';
import test from 'node:test';

import { HEIGHT, KEYBOARD, settled, WIDTH } from '../../tools/web/browser.mjs';
import { openGame, play, withPage } from './support.mjs';

test('the page', async (t) => {
  await withPage(async (browser, url) => {
    await t.test('title, what the quiz is and the key table', async () => {
      const page = await openGame(browser, url);
      const text = await page.evaluate(() => ({
        title: document.title,
        heading: document.querySelector('h1').textContent,
        about: document.querySelector('.about').textContent,
        keys: [...document.querySelectorAll('table.keys tbody tr')].map((row) => row.cells[1].textContent),
      }));
      assert.match(text.title, /Tolvane/);
      assert.equal(text.heading, 'Tolvane');
      assert.match(text.about, /66 books of the Bible/);
      assert.deepEqual(text.keys, ['arrow keys', 'arrow keys', 'x', 'z', 'Enter', 'Backspace', 'a / s']);
      await page.close();
    });

    await t.test('the rows as text, and only the rows that change are replaced', async () => {
      const page = await openGame(browser, url);
      await play(page, 'START,START');
      const region = await page.evaluate(() => {
        const box = document.getElementById('rows');
        return { live: box.getAttribute('aria-live'), rows: [...box.children].map((row) => row.textContent) };
      });
      assert.equal(region.live, 'polite');
      assert.deepEqual(region.rows, await page.evaluate(() => window.tolvane.rows()));
      assert.equal(region.rows[5], 'Acts');

      await page.evaluate(() => {
        window.changed = new Set();
        const box = document.getElementById('rows');
        new MutationObserver((records) => {
          for (const record of records) window.changed.add([...box.children].indexOf(record.target));
        }).observe(box, { childList: true, subtree: true, characterData: true });
      });
      await play(page, 'UP');
      assert.deepEqual(await page.evaluate(() => [...window.changed]), [5]);
      assert.equal(await page.evaluate(() => document.getElementById('rows').children[5].textContent), 'Amos');
      await page.close();
    });

    const viewports = [
      { what: 'a PC window', width: 1280, height: 800, deviceScaleFactor: 1 },
      { what: 'a tall PC window', width: 1920, height: 1080, deviceScaleFactor: 1 },
      { what: 'a small window on a sharp screen', width: 700, height: 560, deviceScaleFactor: 2 },
      { what: 'a phone held upright', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
      { what: 'a narrow phone', width: 320, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    ];
    for (const viewport of viewports) {
      await t.test(`the largest whole-number scale that fits ${viewport.what}`, async () => {
        const page = await openGame(browser, url, viewport);
        const layout = await page.evaluate(() => {
          const canvas = document.getElementById('picture');
          const shown = canvas.getBoundingClientRect();
          const box = canvas.parentElement, style = getComputedStyle(box);
          const buttons = [...document.querySelectorAll('button[data-key]')].map((b) => b.getBoundingClientRect());
          return {
            scales: [shown.width * devicePixelRatio / 240, shown.height * devicePixelRatio / 160],
            room: box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            rendering: getComputedStyle(canvas).imageRendering,
            pageWidth: document.documentElement.scrollWidth,
            buttonsRight: Math.max(...buttons.map((b) => b.right)),
            buttonsBottom: Math.max(...buttons.map((b) => b.bottom)),
          };
        });
        // Layout keeps sizes to 1/64 of a CSS pixel.
        const scale = Math.round(layout.scales[0]), ratio = viewport.deviceScaleFactor;
        assert.ok(scale >= 1 && layout.scales.every((s) => Math.abs(s - scale) < 0.01), `scales ${layout.scales}`);
        assert.equal(layout.rendering, 'pixelated');
        assert.ok(layout.pageWidth <= viewport.width, `the page is ${layout.pageWidth} wide`);
        assert.ok(layout.buttonsRight <= viewport.width, 'the buttons are within the width');
        assert.ok(layout.buttonsBottom <= viewport.height, 'the buttons are in view under the screen');
        const oneMore = (scale + 1) * WIDTH / ratio > layout.room || layout.buttonsBottom + HEIGHT / ratio > viewport.height;
        assert.ok(oneMore, `scale ${scale + 1} would fit too`);
        await page.close();
      });
    }

    await t.test('no request leaves the folder', async () => {
      const page = await browser.newPage();
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.goto(url);
      await page.evaluate(() => window.tolvane.ready);
      await play(page, 'START,START,A');
      assert.deepEqual(requests.filter((address) => !address.startsWith(url)), []);
      assert.deepEqual(requests.map((address) => address.slice(url.length)).sort(),
        ['', 'page.css', 'page.js', 'tolvane.js', 'tolvane.wasm']);
      await page.close();
    });

    await t.test('no work while the game waits for a key', async () => {
      const page = await browser.newPage();
      // Counts every way of asking for time, and every call into the game's page hooks.
      await page.evaluateOnNewDocument(() => {
        window.asked = [];
        for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback', 'queueMicrotask']) {
          const original = window[name];
          if (original) window[name] = function (...args) { window.asked.push(name); return original.apply(this, args); };
        }
      });
      await page.goto(url);
      await page.evaluate(() => window.tolvane.ready);
      const counts = () => page.evaluate(() => {
        const hooks = window.Module.page;
        if (!hooks.counted) {
          hooks.counted = { take: 0, show: 0 };
          for (const name of ['take', 'show']) {
            const original = hooks[name];
            hooks[name] = (...args) => { hooks.counted[name]++; return original(...args); };
          }
        }
        return { asked: window.asked.length, ...hooks.counted, waiting: window.tolvane.waiting, presses: window.tolvane.presses };
      });
      await counts();
      await page.keyboard.press(KEYBOARD.START);
      // Waits from here, not with a poll inside the page.
      let before;
      do before = await counts(); while (before.presses !== 1 || !before.waiting);
      await new Promise((resolve) => setTimeout(resolve, 500));
      const after = await counts();
      assert.deepEqual(after, before);
      assert.equal(after.asked, 0, 'the page asked for time');
      assert.equal(after.show, 1, 'one press, one picture');
      await settled(page, 1);
      await page.close();
    });
  });
});
