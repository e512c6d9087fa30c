"""The kept game as the page stores it (web/site/keep.js): scripts that put a journal's bytes in the page's
store for its folder (or where earlier builds kept it) and read them back, one that plays many presses at
once, and the journal of a run of hints, for the tests and the bench."""

# The page's database and store for its folder, opened as keep.js opens it.
OPEN = """const open = () => new Promise((done, failed) => {
      const request = indexedDB.open(`tolvane journal ${new URL('./', location.href).href}`, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('journal');
      request.onsuccess = () => done(request.result);
      request.onerror = () => failed(request.error);
    });"""

# Puts the bytes of arguments[0] (a list of numbers) in the store, in pieces of 4,096, with its size.
PUT = OPEN + """
    return open().then((db) => new Promise((done) => {
      const bytes = Uint8Array.from(arguments[0]), store = db.transaction('journal', 'readwrite').objectStore('journal');
      store.clear();
      for (let at = 0; at < bytes.length; at += 4096) store.put(bytes.slice(at, at + 4096), at / 4096);
      store.put(bytes.length, 'size');
      store.transaction.oncomplete = () => { db.close(); done(true); };
    }));"""

# The whole journal as kept, as a list of bytes.
BYTES = OPEN + """
    return open().then((db) => new Promise((done) => {
      const got = db.transaction('journal').objectStore('journal').getAll(IDBKeyRange.bound(0, Infinity));
      got.onsuccess = () => { db.close(); done(got.result.flatMap((piece) => [...piece])); };
    }));"""

# Puts the pieces of arguments[0] ({"size": "6", "0": "TVJ..."}) in localStorage, where earlier builds kept
# the journal, one character a byte.
PUT_OLD = """const key = `tolvane journal ${new URL('./', location.href).href}`;
    for (const [piece, text] of Object.entries(arguments[0])) localStorage.setItem(`${key} ${piece}`, text);"""


def old_pieces(data):
    """A journal's bytes as the pieces that PUT_OLD puts."""
    text = data.decode("latin-1")
    return {"size": str(len(data)), **{str(n): text[at:at + 4096] for n, at in enumerate(range(0, len(text), 4096))}}


def read(key, value):
    """A script that answers the store's record `key` as `value` (of `got.result`), or null where there is none."""
    return OPEN + f"""
    return open().then((db) => new Promise((done) => {{
      const got = db.transaction('journal').objectStore('journal').get('{key}');
      got.onsuccess = () => {{ db.close(); done(got.result === undefined ? null : {value}); }};
    }}));"""


# The journal's size as kept, and the bytes of the one last set aside.
SIZE = read("size", "got.result")
ASIDE = read("aside", "[...got.result.bytes]")

# Presses arguments[2] times the key arguments[0] (its code arguments[1]), as fast as the page takes them.
PRESS = """const key = (type) => window.dispatchEvent(new KeyboardEvent(type, { key: arguments[0], code: arguments[1] }));
    for (let i = 0; i < arguments[2]; i++) { key('keydown'); key('keyup'); }"""

HEADER = b"TVJ\x01"
START, B = 0x0008, 0x0002


def hints(count):
    """Through the title and help, then B `count` times on the main screen: no state repeats, so no press is
    compacted away."""
    return HEADER + bytes([START, 0]) * 2 + bytes([B, 0]) * count
