// The kept game's glue: the journal keep.js holds, handed to the game, and the page that gives the game
// up to another window.
'use strict';
function keptGame({ message, messageText, padButtons }, keep, load, play) {
  // The game's own calls, as Module.keep.
  const glue = {
    bytes: new Uint8Array(0),
    found: (reading) => {
      play.resuming = reading === 'resumed';
      keep.found(reading);
    },
    append: (bytes) => keep.append(bytes),
    cut: (size) => keep.cut(size),
    replace: (bytes) => keep.replace(bytes),
    flush: () => keep.flush(),
  };

  // A page opened later plays the game now, or (free) did and has closed: this one says so, with a button
  // that brings it back.
  function away(free) {
    if (play.state === 'failed') return;
    play.state = 'away';
    play.queue.length = 0;
    load.settled();
    for (const button of padButtons) button.setAttribute('aria-disabled', 'true');
    messageText.textContent = free ? 'The window that played the game has closed.' : 'The game goes on in another window.';
    let here = document.getElementById('here');
    if (!here) {
      here = document.createElement('button');
      here.type = 'button';
      here.id = 'here';
      here.textContent = 'Play it here';
      here.addEventListener('click', () => keep.here());
      message.appendChild(here);
    }
    document.getElementById('again').hidden = true;
    message.hidden = false;
    here.focus({ preventScroll: true });
  }

  // The kept game, this page's once the page before has let it go. A long one is said to be resuming
  // before its replay holds the page.
  const LONG_JOURNAL = 16 * 1024;  // some 8,000 presses, a quarter of a second to replay on a PC
  async function claim() {
    keep.onGone(away);
    const bytes = await keep.claim();
    glue.bytes = bytes;
    if (!bytes.length) return;
    messageText.textContent = 'Resuming the game\u2026';
    if (bytes.length > LONG_JOURNAL) {
      await new Promise((painted) => {
        requestAnimationFrame(() => setTimeout(painted, 0));
        setTimeout(painted, 100);
      });
    }
  }

  return {
    glue,
    claim,
    // A kept journal that stops the board as it is replayed is dropped, and the page loads again with a
    // new game.
    stopped() {
      if (!play.resuming || !keep.stopped()) return false;
      play.state = 'failed';
      return true;
    },
    // A long replay says how far it has come, and lets the browser draw that (a hidden page, whose
    // timers the browser slows, goes on at once).
    progress(done, total) {
      messageText.textContent = `Resuming the game\u2026 ${Math.floor((100 * done) / total)}%`;
      return document.hidden ? null : new Promise((drawn) => setTimeout(drawn, 0));
    },
  };
}
