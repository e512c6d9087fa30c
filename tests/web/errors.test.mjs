// What the page says where the screen would be when the game cannot load or stops.
import assert from 'node:assert/strict';
import test from 'node:test';

import { withPage } from './support.mjs';

// Answers requests for `file` with `reply` instead of the server.
async function replace(page, file, reply) {
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === `/${file}`) request.respond(reply);
    else request.continue();
  });
}

// Points the console's map at 0x07000000, where the board has no memory: the next screen the game
// draws stops the board. The console is the one object holding the map ring's address followed by
// its colours 0 and 31 and orientation 0.
function misplaceTheMap() {
  const heap = window.Module.HEAPU8;
  const words = new Uint32Array(heap.buffer, 0, heap.length >> 2);
  const found = [];
  for (let i = 0; i < words.length; i++) {
    const at = 4 * i;
    if (words[i] === 0x06004000 && heap[at + 4] === 0 && heap[at + 5] === 31 && heap[at + 6] === 0) found.push(i);
  }
  if (found.length !== 1) throw new Error(`the console found ${found.length} times`);
  words[found[0]] = 0x07000000;
}

const cases = [
  {
    what: 'tolvane.wasm missing',
    arrange: (page) => replace(page, 'tolvane.wasm', { status: 404, contentType: 'text/plain', body: 'not found' }),
    message: /could not be loaded: its file tolvane\.wasm is missing or damaged/,
  },
  {
    what: 'tolvane.wasm damaged',
    arrange: (page) => replace(page, 'tolvane.wasm', { status: 200, contentType: 'application/wasm', body: 'not a module' }),
    message: /could not be loaded: its file tolvane\.wasm is missing or damaged/,
  },
  {
    what: 'tolvane.js missing',
    arrange: (page) => replace(page, 'tolvane.js', { status: 404, contentType: 'text/plain', body: 'not found' }),
    message: /could not be loaded: its file tolvane\.js is missing/,
  },
  {
    what: 'a browser without WebAssembly',
    arrange: (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
    message: /cannot run the game: it has no WebAssembly/,
  },
  {
    what: 'the board stopped on a bad address',
    loads: true,
    act: async (page) => {
      await page.evaluate(misplaceTheMap);
      await page.keyboard.press('Enter');
    },
    message: /stopped because of an error inside it \(board: 16-bit access to unmapped address 0x07000000\)/,
  },
];

test('errors are told where the screen would be', async (t) => {
  await withPage(async (browser, url) => {
    for (const c of cases) {
      await t.test(c.what, async () => {
        const page = await browser.newPage();
        if (c.arrange) await c.arrange(page);
        await page.goto(url);
        const ready = await page.evaluate(() => window.tolvane.ready.then(() => 'drawn', (error) => error.message));
        if (c.loads) {
          assert.equal(ready, 'drawn');
          await c.act(page);
        } else {
          assert.match(ready, c.message, 'ready is rejected with the message');
        }
        await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 10000 });
        const shown = await page.evaluate(() => {
          const message = document.getElementById('message'), screen = document.getElementById('screen');
          const m = message.getBoundingClientRect(), s = screen.getBoundingClientRect();
          return {
            text: message.textContent,
            inside: m.width > 0 && m.height > 0 && m.left >= s.left && m.right <= s.right && m.top >= s.top && m.bottom <= s.bottom,
            waiting: window.tolvane.waiting,
          };
        });
        assert.match(shown.text, c.message);
        assert.ok(shown.inside, 'the message stands where the screen is');
        assert.equal(shown.waiting, false, 'no game waits for keys behind the message');
        await page.close();
      });
    }
  });
});
