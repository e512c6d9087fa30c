// The page's picture against the cartridge's in the emulator core after the same presses, colour by
// colour at the console's 5 bits a channel.
import assert from 'node:assert/strict';
import test from 'node:test';

import { pageFrame, WIDTH } from '../../tools/web/browser.mjs';
import { journey, openGame, play, withPage } from './support.mjs';

function firstDifference(page, core) {
  if (page.length !== core.length) return `${page.length} bytes against the core's ${core.length}`;
  for (let i = 0; i < core.length; i++) {
    const channel = i % 4;
    if (channel === 3 ? page[i] !== 255 : page[i] >> 3 !== core[i] >> 3) {
      const pixel = i >> 2;
      return `pixel (${pixel % WIDTH}, ${Math.floor(pixel / WIDTH)}) channel ${channel}: ${page[i]} against the core's ${core[i]}`;
    }
  }
  return null;
}

test("the page's picture is the cartridge's", async (t) => {
  const steps = journey();
  await withPage(async (browser, url) => {
    const page = await openGame(browser, url);
    for (const step of steps) {
      await play(page, step.keys);
      if (!step.picture) continue;
      await t.test(step.what, async () => {
        assert.equal(firstDifference(await pageFrame(page), Buffer.from(step.picture, 'base64')), null);
      });
    }
  });
});
