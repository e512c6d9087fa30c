// Keeps the game: its journal of presses in the browser's IndexedDB for the page's folder, and the one
// page at a time that plays it. A page opened later takes the game over; the one before says where it
// went, with a button that brings it back.
'use strict';
(function () {
  const FOLDER = new URL('./', location.href).href;
  const DATABASE = `tolvane journal ${FOLDER}`, STORE = 'journal';
  // The store's records: the journal in pieces (keys 0, 1, ...), so that a press rewrites only the last;
  // its size; the page that plays it, {id, turn}; the last journal set aside, {bytes, why}; and whether
  // the site's data was cleared under a page that went on playing (its earlier pieces are gone).
  const PIECE = 4096;
  const SIZE = 'size', OWNER = 'owner', ASIDE = 'aside', CLEARED = 'cleared';
  const piecesFrom = (n) => IDBKeyRange.bound(n, Infinity);
  // Where earlier builds kept the journal, read once and moved into the database.
  const OLD_KEY = `tolvane journal ${FOLDER}`;
  // Why the game of the page before could not be resumed, told by it across its reload.
  const STOPPED = `tolvane stopped ${FOLDER}`;
  const LINES = {
    unkept: 'This browser does not let the page keep the game: it is lost when the page is closed.',
    damaged: 'The kept game was damaged, so a new game has started.',
    'other format': 'The kept game is of another version of Tolvane, so a new game has started.',
    stopped: 'The kept game stopped the game when it was resumed, so a new game has started.',
    cleared: 'The kept game was cleared from this browser\'s storage, so a new game has started.',
  };

  let db = null;               // the open database, or null where the page keeps nothing
  let bytes = new Uint8Array(PIECE), size = 0;  // the journal as this page has it
  let stored = 0;              // its size as last written
  let dirty = Infinity;        // the first byte not yet written
  let writing = false;
  let waiters = [];            // flush()es waiting for the journal to be written
  let writer = false;          // whether this page plays the game
  let away = false;            // whether it played it and another page took it
  const id = `${Date.now()} ${Math.random()}`;
  let turn = 0;                // how many pages have taken the game, this one's included
  let said = false, line = null;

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

  class Taken extends Error {}

  // Runs `work(store, when)` in one transaction, resolved once it is on disk; when(request, then) calls
  // then(result) as the request succeeds, and whatever throws aborts the transaction. A connection that
  // the browser closed (the site's data cleared) is opened again, once.
  async function transact(mode, work, again = true) {
    let transaction;
    try {
      transaction = db.transaction(STORE, mode, { durability: 'strict' });
    } catch (error) {
      if (!again || error.name !== 'InvalidStateError') throw error;
      db = await connect();
      return transact(mode, work, false);
    }
    let why = null;
    const fail = (error) => {
      why = error;
      transaction.abort();
    };
    const when = (request, then) => {
      request.onsuccess = () => {
        try {
          then(request.result);
        } catch (error) {
          fail(error);
        }
      };
    };
    try {
      work(transaction.objectStore(STORE), when);
    } catch (error) {
      fail(error);
    }
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(why || transaction.error || new Error('aborted'));
    });
  }

  function connect() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => {
        const opened = request.result;
        opened.onversionchange = () => opened.close();
        resolve(opened);
      };
      request.onerror = () => reject(request.error);
    });
  }

  // Storage that fails (blocked, full, throwing) is given up at once, and said once; the game plays on
  // unkept. What is kept would resume an older game than the one played: gone, where storage allows.
  function unkept() {
    const was = db;
    db = null;
    if (was) {
      try {
        was.transaction(STORE, 'readwrite').objectStore(STORE).delete(SIZE);
      } catch (error) { /* storage refused even that */ }
    }
    if (!said) say('unkept');
    said = true;
    settled();
  }

  function settled() {
    if (!writer || (db && (writing || dirty !== Infinity))) return;
    for (const resolve of waiters) resolve();
    waiters = [];
  }

  // One write at a time, of everything changed since the last: the pieces from the first changed byte,
  // the size, and the pieces past a shorter journal dropped, all in one transaction, which a page that
  // is no longer the game's does not get to make.
  function write() {
    if (writing || dirty === Infinity || !db || !writer) return;
    const first = Math.floor(dirty / PIECE), count = Math.ceil(size / PIECE), end = size;
    const pieces = [];
    for (let n = first; n < count; n++) pieces.push(bytes.slice(n * PIECE, Math.min(end, (n + 1) * PIECE)));
    const shorter = end < stored;
    dirty = Infinity;
    writing = true;
    transact('readwrite', (store, when) => {
      when(store.get(OWNER), (owner) => {
        if (owner && owner.id !== id) throw new Taken();
        if (!owner) {
          store.put({ id, turn }, OWNER);
          store.put(true, CLEARED);
        }
        pieces.forEach((piece, i) => store.put(piece, first + i));
        if (shorter) store.delete(piecesFrom(count));
        store.put(end, SIZE);
      });
    }).then(() => {
      stored = end;
      writing = false;
      write();
      settled();
    }, (error) => {
      writing = false;
      if (error instanceof Taken) taken();
      else unkept();
    });
  }

  function changed(from) {
    if (!writer) return;
    dirty = Math.min(dirty, from);
    write();
  }

  function grow(to) {
    if (to <= bytes.length) return;
    const larger = new Uint8Array(Math.max(to, 2 * bytes.length));
    larger.set(bytes.subarray(0, size));
    bytes = larger;
  }

  function append(more) {
    if (!writer) return;
    grow(size + more.length);
    bytes.set(more, size);
    const from = size;
    size += more.length;
    changed(from);
  }

  function cut(to) {
    if (!writer || to >= size) return;
    size = to;
    changed(to);
  }

  function replace(all) {
    if (!writer) return;
    size = 0;
    append(all);
  }

  // Resolves once every change is on disk: the page shows a screen only then. Never, where the game
  // has gone to another page.
  function flush() {
    return new Promise((resolve) => {
      if (!writer) return;
      waiters.push(resolve);
      settled();
    });
  }

  // The kept journal moved to ASIDE (the last one kept), and the page's own emptied.
  function setAside(why) {
    const kept = bytes.slice(0, size);
    size = stored = 0;
    dirty = Infinity;
    if (!db) return Promise.resolve();
    return transact('readwrite', (store) => {
      if (kept.length) store.put({ bytes: kept, why }, ASIDE);
      store.delete(piecesFrom(0));
      store.delete(SIZE);
      store.delete(CLEARED);
    }).catch(unkept);
  }

  // The journal as earlier builds kept it in localStorage, one character a byte, in pieces of the same
  // size: its bytes, null where there is none, or 'cleared' where pieces are missing. forget() drops it.
  function oldJournal() {
    try {
      const total = Number(localStorage.getItem(`${OLD_KEY} size`));
      if (!total) return null;
      let text = '';
      for (let n = 0; n * PIECE < total; n++) text += localStorage.getItem(`${OLD_KEY} ${n}`) || '';
      if (!Number.isSafeInteger(total) || text.length < total) return 'cleared';
      return Uint8Array.from(text.slice(0, total), (c) => c.charCodeAt(0));
    } catch (error) {
      return null;
    }
  }

  function forgetOld() {
    try {
      const total = Number(localStorage.getItem(`${OLD_KEY} size`));
      localStorage.removeItem(`${OLD_KEY} size`);
      for (let n = 0; n * PIECE < total; n++) localStorage.removeItem(`${OLD_KEY} ${n}`);
    } catch (error) { /* nothing to forget */ }
  }

  // This page takes the game, in the transaction that reads the journal: every later write of a page
  // that had it fails.
  async function take() {
    const got = {};
    await transact('readwrite', (store, when) => {
      when(store.get(OWNER), (owner) => {
        turn = ((owner && owner.turn) || 0) + 1;
        store.put({ id, turn }, OWNER);
      });
      when(store.get(SIZE), (result) => { got.size = result; });
      when(store.get(CLEARED), (result) => { got.cleared = result; });
      when(store.getAll(piecesFrom(0)), (result) => { got.pieces = result; });
      when(store.getAllKeys(piecesFrom(0)), (result) => { got.keys = result; });
    });
    writer = true;
    if (got.cleared || (got.size !== undefined && !whole(got))) {
      say('cleared');
      await setAside('cleared');
      return;
    }
    if (got.size === undefined) {
      const old = oldJournal();
      if (old === 'cleared') say('cleared');
      if (old instanceof Uint8Array) {
        append(old);
        flush().then(forgetOld);
      } else {
        forgetOld();
      }
      return;
    }
    grow(got.size);
    got.pieces.slice(0, Math.ceil(got.size / PIECE)).forEach((piece, n) => bytes.set(piece, n * PIECE));
    size = stored = got.size;
  }

  // Whether the first pieces read hold all `size` bytes: only clearing the site's data takes some away.
  function whole({ size: total, keys, pieces }) {
    const count = Math.ceil(total / PIECE);
    return keys.length >= count && keys.slice(0, count).every((key, n) => key === n)
      && pieces.slice(0, count).every((piece, n) => piece.length === Math.min(PIECE, total - n * PIECE));
  }

  // The pages of the folder tell each other when one takes the game (the others leave it) and when the
  // one that plays it goes away (a page left behind offers it).
  const NAME = `tolvane game ${FOLDER}`;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
  const locks = navigator.locks;
  let gone = () => {}, release = null;

  function taken() {
    if (!writer) return;
    writer = false;
    away = true;
    if (release) release();
    release = null;
    gone(false);
    watch();
  }

  // The page that plays holds a lock of the browser's for the folder, which the browser lets go however
  // the page ends, and pages left behind watch for that. It is stolen from the page before; stolen back by
  // one that took the game at the same moment, it is asked for again. Resolves once held (or not to be had).
  function hold(steal = true) {
    if (!locks) return Promise.resolve();
    return new Promise((held) => {
      locks.request(NAME, steal ? { steal: true } : {}, () => {
        held();
        if (!writer) return undefined;
        return new Promise((resolve) => { release = resolve; });
      }).catch((error) => {
        held();
        if (writer && error.name === 'AbortError') hold(false);
      });
    });
  }

  function watch() {
    if (!locks) return;
    locks.request(NAME, { mode: 'shared' }, async () => {
      if (writer) return;
      const now = await locks.query();
      const others = [...now.held, ...now.pending].filter((lock) => lock.name === NAME && lock.mode === 'exclusive');
      if (others.length) setTimeout(watch, 0);
      else gone(true);
    }).catch(() => {});
  }

  if (channel) {
    channel.onmessage = ({ data }) => {
      if (writer && data.took > turn) taken();
      else if (away && data.left && !locks) gone(true);
    };
  }

  // Into the page cache the game is let go; back from it, taken back where no other page has it.
  window.addEventListener('pagehide', (event) => {
    if (!writer) return;
    if (channel) channel.postMessage({ left: true });
    if (!event.persisted) return;
    if (release) release();
    release = null;
  });
  window.addEventListener('pageshow', async (event) => {
    if (!event.persisted || !writer || !db) return;
    let owner;
    try {
      await transact('readonly', (store, when) => when(store.get(OWNER), (result) => { owner = result; }));
    } catch (error) {
      return;
    }
    if (owner && owner.id !== id) {
      const playing = locks && (await locks.query()).held.some((lock) => lock.name === NAME);
      if (locks && !playing) location.reload();
      else taken();
    } else {
      hold();
    }
  });

  // Resolves once this page holds the game, with the journal's bytes.
  async function claim() {
    try {
      db = await connect();
      await take();
    } catch (error) {
      writer = true;
      unkept();
    }
    await hold();
    if (channel) channel.postMessage({ took: turn });
    try {
      if (sessionStorage.getItem(STOPPED)) say('stopped');
    } catch (error) { /* no word from the page before */ }
    return bytes.slice(0, size);
  }

  window.tolvaneKeep = {
    claim,
    append,
    cut,
    replace,
    flush,
    // What the game found in the journal: 'new', 'resumed', 'damaged' or 'other format'.
    found(reading) {
      if (reading === 'damaged' || reading === 'other format') {
        setAside(reading);
        say(reading);
      }
    },
    // The kept screen is drawn.
    started() {
      try {
        sessionStorage.removeItem(STOPPED);
      } catch (error) { /* nothing was said */ }
    },
    // The journal stopped the game as it was resumed: set aside, and the page loaded again to say so,
    // unless it was loaded again for that already. False where the page is not loaded again.
    stopped() {
      let told = false;
      try {
        told = Boolean(sessionStorage.getItem(STOPPED));
        if (!told) sessionStorage.setItem(STOPPED, 'stopped');
      } catch (error) { /* the new game starts unexplained */ }
      const aside = setAside('stopped');
      if (told) return false;
      aside.then(() => location.reload());
      return true;
    },
    // Calls `away(free)` when the game is played in another page (free: no page plays it now); here()
    // takes it back.
    onGone(away) { gone = away; },
    here() { location.reload(); },
  };
})();
