// Keeps the game: its journal of presses in the browser's storage for the page's folder, written as
// each press is presented, and one page at a time that plays it. A page opened later takes the game
// over; the one before says where it went, with a button that brings it back.
'use strict';
(function () {
  const FOLDER = new URL('./', location.href).href;
  const KEY = `tolvane journal ${FOLDER}`;
  // The journal is kept in pieces, one character a byte, so that a press rewrites only the last.
  const PIECE = 4096;
  const SIZE = `${KEY} size`;
  // Why the game of the page before could not be resumed, told by it across its reload.
  const STOPPED = `tolvane stopped ${FOLDER}`;
  const LINES = {
    unkept: 'This browser does not let the page keep the game: it is lost when the page is closed.',
    damaged: 'The kept game was damaged, so a new game has started.',
    'other format': 'The kept game is of another version of Tolvane, so a new game has started.',
    stopped: 'The kept game stopped the game when it was resumed, so a new game has started.',
  };

  let storage = null;   // localStorage, or null where the browser does not let the page use it
  let text = '';        // the journal as kept
  let writer = false;   // whether this page plays the game
  let said = false;
  let line = null;

  function say(what) {
    if (!line) {
      line = document.createElement('p');
      line.id = 'kept';
      line.className = 'kept';
      line.setAttribute('role', 'status');
      document.getElementById('game').after(line);
    }
    line.textContent = LINES[what];
  }

  // Storage that throws (blocked, full) is given up at once, and said once; the game plays on unkept.
  function unkept() {
    storage = null;
    if (!said) say('unkept');
    said = true;
  }

  function attempt(work) {
    if (!storage) return;
    try {
      work(storage);
    } catch (error) {
      // What is kept would resume an older game than the one played: gone, where storage allows.
      try {
        storage.removeItem(SIZE);
      } catch (ignored) { /* storage refused even that */ }
      unkept();
    }
  }

  function open() {
    try {
      storage = window.localStorage;
      storage.getItem(SIZE);
    } catch (error) {
      unkept();
    }
  }

  function read() {
    text = '';
    if (!storage) return;
    try {
      const size = Number(storage.getItem(SIZE) || 0);
      let got = '';
      for (let at = 0; at < size && got.length === at; at += PIECE) got += storage.getItem(`${KEY} ${at / PIECE}`) || '';
      if (!Number.isSafeInteger(size) || size < 0 || got.length < size) {
        forget(Math.ceil(got.length / PIECE) + 1);
        say('damaged');
        return;
      }
      text = got.slice(0, size);
    } catch (error) {
      unkept();
    }
  }

  function pieces(from, to) {
    for (let n = Math.floor(from / PIECE); n * PIECE < to; n++) {
      storage.setItem(`${KEY} ${n}`, text.slice(n * PIECE, (n + 1) * PIECE));
    }
  }

  // The whole journal written again, as the page before handed it over.
  function rewrite(given) {
    if (given === text) return;
    text = given;
    attempt((s) => {
      s.setItem(SIZE, '0');
      pieces(0, text.length);
      s.setItem(SIZE, String(text.length));
    });
  }

  function forget(pieces = Math.ceil(text.length / PIECE)) {
    text = '';
    attempt((s) => {
      s.setItem(SIZE, '0');
      for (let n = 0; n < pieces; n++) s.removeItem(`${KEY} ${n}`);
    });
  }

  // The bytes after the last press: the size last, so that what a crash leaves half written is unread.
  function append(bytes) {
    if (!writer) return;
    const from = text.length;
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    attempt((s) => {
      pieces(from, text.length);
      s.setItem(SIZE, String(text.length));
    });
  }

  function cut(size) {
    if (!writer || size >= text.length) return;
    const before = text.length;
    text = text.slice(0, size);
    attempt((s) => {
      s.setItem(SIZE, String(size));
      for (let n = Math.ceil(size / PIECE); n * PIECE < before; n++) s.removeItem(`${KEY} ${n}`);
    });
  }

  // One page plays: a lock of the browser's for the folder. The page that holds it gives it up when
  // a page opened later asks, handing over the journal as it kept it (the storage that the other
  // page reads may not have seen the last writes yet).
  const NAME = `tolvane game ${FOLDER}`;
  const id = `${Date.now()} ${Math.random()}`;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
  let release = null, played = false, wanted = null, gone = () => {};
  let handed;
  const handedOver = new Promise((resolve) => { handed = resolve; });

  function giveUp() {
    if (!release) return;
    writer = false;
    if (played) channel.postMessage({ gave: text, to: wanted });
    release();
    release = null;
    gone();
  }

  // The lock, taken from its holder where it does not let go in time (a page the browser has frozen).
  function lock(how) {
    return new Promise((granted, refused) => {
      navigator.locks.request(NAME, how, () => {
        granted();
        return new Promise((resolve) => { release = resolve; });
      }).then(() => {}, (error) => {
        if (release) {
          release = null;
          writer = false;
          gone();
        }
        refused(error);
      });
    });
  }

  if (channel) {
    channel.onmessage = ({ data }) => {
      if (data.want && data.want !== id) {
        wanted = data.want;
        if (release) giveUp();
      } else if ((data.to === id || data.to === '*') && typeof data.gave === 'string') {
        handed(data.gave);
      }
    };
  }

  // A page that closes hands its journal to whichever page is waiting for the game.
  window.addEventListener('pagehide', () => {
    if (writer && channel) channel.postMessage({ gave: text, to: '*' });
  });

  // Resolves once this page holds the game, with the journal's bytes.
  async function claim() {
    open();
    if (navigator.locks && channel) {
      // A page that asked before this one and is still waiting gets the game first, and hands it on.
      wanted = null;
      let held = false;
      try {
        held = (await navigator.locks.query()).held.some((lock) => lock.name === NAME);
      } catch (error) { /* no query: taken as free */ }
      channel.postMessage({ want: id });
      const waiting = new AbortController();
      const late = setTimeout(() => waiting.abort(), 3000);
      try {
        await lock({ signal: waiting.signal }).catch(() => lock({ steal: true }));
      } catch (error) {
        held = false;  // no lock to be had: this page plays alone
      }
      clearTimeout(late);
      // A page that went away without a word (closed, crashed) handed nothing over.
      if (held) rewriteWhenHanded(await Promise.race([handedOver, new Promise((r) => setTimeout(r, 1000))]));
      else read();
      if (wanted) {
        giveUp();
        return new Promise(() => {});
      }
    } else {
      read();
    }
    writer = played = true;
    try {
      if (sessionStorage.getItem(STOPPED)) say('stopped');
    } catch (error) { /* no word from the page before */ }
    return bytes();
  }

  function rewriteWhenHanded(given) {
    read();
    if (typeof given === 'string') rewrite(given);
  }

  function bytes() {
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
    return out;
  }

  window.tolvaneKeep = {
    claim,
    append,
    cut,
    // What the game found in the journal: 'new', 'resumed', 'damaged' or 'other format'.
    found(reading) {
      if (reading === 'damaged' || reading === 'other format') {
        forget();
        say(reading);
      }
    },
    // The kept screen is drawn.
    started() {
      try {
        sessionStorage.removeItem(STOPPED);
      } catch (error) { /* nothing was said */ }
    },
    // The journal stopped the game as it was resumed: dropped, and the page loaded again to say so,
    // unless it was loaded again for that already. False where the page is not loaded again.
    stopped() {
      let told = false;
      try {
        told = Boolean(sessionStorage.getItem(STOPPED));
        if (!told) sessionStorage.setItem(STOPPED, 'stopped');
      } catch (error) { /* the new game starts unexplained */ }
      forget();
      if (told) return false;
      location.reload();
      return true;
    },
    // Calls `away` when a page opened later takes the game; here() takes it back.
    onGone(away) { gone = away; },
    here() { location.reload(); },
  };
})();
