// The page around the game: loads it, lays it out for the window, draws its screen, hands it presses
// and says what went wrong (through the page's tolvaneLoad); keep.js keeps the game.
'use strict';
(function () {
  const load = window.tolvaneLoad;
  const keep = window.tolvaneKeep;

  const page = document.getElementById('page');
  const game = document.getElementById('game');
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  // The console's screen is the canvas's size; its rows are the lines of text the game sends.
  const WIDTH = canvas.width, HEIGHT = canvas.height;
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const message = document.getElementById('message');
  const messageText = document.getElementById('message-text');
  const rowsBox = document.getElementById('rows');
  const said = document.getElementById('said');
  const padButtons = [...document.querySelectorAll('button[data-key]')];
  const fullButton = document.getElementById('full');
  const padLine = document.getElementById('gamepad');
  const rowLines = [];

  // A host that requires Trusted Types may allow the page's own policy, "tolvane", in its trusted-types
  // list; it passes the page's two script addresses only. Without it the addresses stay plain strings.
  const SCRIPTS = ['tolvane.js', 'sw.js'];
  let policy = null;
  try {
    policy = window.trustedTypes && window.trustedTypes.createPolicy('tolvane', {
      createScriptURL: (address) => {
        if (!SCRIPTS.includes(address)) throw new TypeError(`${address} is not a script of the page`);
        return address;
      },
    });
  } catch (error) {
    policy = null;
  }
  const scriptAddress = (address) => (policy ? policy.createScriptURL(address) : address);

  // The keys of the key table, by the name a browser gives them, and the letters also by their place
  // on the keyboard, for layouts that have no such letter; and the gamepad's buttons by number.
  const byKey = new Map(), byPlace = new Map(), byNumber = new Map();
  for (const row of document.querySelectorAll('tr[data-keys]')) {
    for (const pair of row.dataset.keys.split(' ')) {
      const [key, name] = pair.split(':');
      byKey.set(key, name);
      if (/^[a-z]$/.test(key)) byPlace.set('Key' + key.toUpperCase(), name);
    }
    for (const pair of row.dataset.pad.split(' ')) {
      const [number, name] = pair.split(':');
      byNumber.set(Number(number), name);
    }
  }

  let buttons = [];        // the game's names of its buttons; a press is handed over as an index
  const queue = [];        // presses not yet taken, by name
  let wake = null;         // resumes the game's wait with a press
  let presses = 0, last = null;
  let state = 'loading';   // then 'live' once the title is drawn, or 'failed', or 'away' in another window's hands
  let resuming = false;    // while the kept presses are replayed, until the kept screen is drawn
  let rows = [];
  let layout = null;

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});

  function fail(text) {
    if (state === 'failed') return;
    state = 'failed';
    queue.length = 0;
    wake = null;
    load.fail(text);
    rejectReady(new Error(text));
  }

  function take() {
    presses++;
    last = queue.shift();
    return buttons.indexOf(last);
  }

  // Before the title is drawn nobody could have seen what a press would do.
  function press(name) {
    if (state !== 'live' || !buttons.includes(name)) return;
    queue.push(name);
    if (wake) {
      const resume = wake;
      wake = null;
      resume(take());
    }
  }

  // The picture, the rows, and what the press told a player who hears or reads the screen (null:
  // nothing), said at once in one announcement: a new element, which every engine reports, put there
  // before the rows change, so that no reader drops it for coming too soon after another change.
  function show(rgba, text, told) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    if (told !== null) {
      const announcement = document.createElement('p');
      announcement.textContent = told;
      said.replaceChildren(announcement);
    }
    // Each row ends in a line feed.
    const lines = String.fromCharCode.apply(null, text).split('\n').slice(0, -1);
    while (rowLines.length < lines.length) rowLines.push(rowsBox.appendChild(document.createElement('div')));
    for (let r = 0; r < lines.length; r++) if (lines[r] !== rows[r]) rowLines[r].textContent = lines[r];
    rows = lines;
    if (state === 'loading') {
      state = 'live';
      resuming = false;
      keep.started();
      message.hidden = true;
      for (const button of padButtons) button.removeAttribute('aria-disabled');
      load.settled();
      resolveReady();
      keepForOffline();
    }
  }

  // The page's files kept by the browser for playing offline, where it can (not from a file: address
  // or an insecure origin, nor in a browser without service workers); elsewhere the page plays as it is.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    try {
      navigator.serviceWorker.register(scriptAddress('sw.js')).catch(() => {});
    } catch (error) {
      return;  // a host's Trusted Types that refuse the page's policy
    }
    if (navigator.serviceWorker.controller) navigator.serviceWorker.controller.postMessage('open');
  }

  // Full screen for the game alone, where the browser allows it; Escape leaves it, as always. The
  // button says which it does.
  function setUpFullScreen() {
    if (!document.fullscreenEnabled || !game.requestFullscreen) return;
    fullButton.hidden = false;
    fullButton.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else game.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    });
    document.addEventListener('fullscreenchange', () => {
      const inside = document.fullscreenElement === game;
      fullButton.setAttribute('aria-label', inside ? 'Leave full screen' : 'Full screen');
      fullButton.classList.toggle('inside', inside);
      // Enter is Start again, not the button once more.
      if (document.activeElement === fullButton) screen.focus({ preventScroll: true });
      fit();
    });
  }

  // Layout: the largest whole scale, in device pixels, at which the screen, every button and the kept
  // game's line are in the first view, held upright or, in a wide window where that gives a larger
  // picture, sideways; where none is, the same without the line; and where nothing fits, the largest at
  // which the screen is in the first view and the rest within its width, under it, sideways where that
  // is as large. The view is the window's, or in full screen the game's own box.
  const FITS = [{ line: true }, { line: false }, { scrolled: true }];
  function view() {
    const full = document.fullscreenElement;
    if (!full) {
      const root = document.documentElement;
      return { width: root.clientWidth, height: root.clientHeight, x: scrollX, y: scrollY };
    }
    const box = full.getBoundingClientRect();
    return { width: full.clientWidth, height: full.clientHeight, x: -box.left - full.clientLeft, y: -box.top - full.clientTop };
  }

  function inView({ line, scrolled }) {
    const { width, height, x, y } = view();
    const lines = line && !document.fullscreenElement ? document.querySelectorAll('.kept') : [];
    return [screen, ...padButtons, fullButton, ...lines].every((element) => {
      if (element.hidden) return true;
      const box = element.getBoundingClientRect();
      const below = scrolled && element !== screen;
      return box.left + x >= 0 && box.top + y >= 0 && box.right + x <= width && (below || box.bottom + y <= height);
    });
  }

  function setLayout(how, scale, ratio) {
    game.dataset.layout = how;
    screen.style.setProperty('--k', scale / ratio);
  }

  function largest(how, most, ratio, fits) {
    for (let scale = most; scale >= 1; scale--) {
      setLayout(how, scale, ratio);
      if (inView(fits)) return scale;
    }
    return 0;
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = view();
    const most = Math.max(1, Math.floor(width * ratio / WIDTH));
    page.dataset.intro = 'below';
    for (const name of ['--nudge-x', '--nudge-y', '--tx', '--ty']) screen.style.setProperty(name, '0px');
    let how = 'upright', scale = 1, fitted = FITS[2];
    for (const fits of FITS) {
      const upright = largest('upright', most, ratio, fits);
      const side = width > height ? largest('side', most, ratio, fits) : 0;
      if (upright || side) {
        how = side > upright || (fits.scrolled && side === upright) ? 'side' : 'upright';
        scale = Math.max(upright, side);
        fitted = fits;
        break;
      }
    }
    setLayout(how, scale, ratio);
    page.dataset.intro = 'above';
    if (fitted.scrolled || !inView(fitted)) page.dataset.intro = 'below';
    // Every console pixel on whole device pixels: the screen moved up and left until the picture's
    // corner is on a whole CSS pixel, where boxes are drawn, and the picture on from there to a device pixel.
    const box = canvas.getBoundingClientRect(), room = view();
    const x = box.left + room.x, y = box.top + room.y;
    const onward = (at) => (Math.ceil(at * ratio - 0.001) - at * ratio) / ratio + 'px';
    screen.style.setProperty('--nudge-x', Math.floor(x) - x + 'px');
    screen.style.setProperty('--nudge-y', Math.floor(y) - y + 'px');
    screen.style.setProperty('--tx', onward(Math.floor(x)));
    screen.style.setProperty('--ty', onward(Math.floor(y)));
    layout = { how, scale, ratio, width, height, scrolled: Boolean(fitted.scrolled) };
  }
  setUpFullScreen();
  fit();
  window.addEventListener('resize', turned);
  // The kept game's line, put under the game by keep.js, is laid out with it.
  new MutationObserver((changes) => {
    if (changes.some((change) => [...change.addedNodes].some((node) => node.classList && node.classList.contains('kept')))) fit();
  }).observe(page, { childList: true });

  // A phone turned after the page was scrolled: the game is brought back into view.
  function turned() {
    const wide = layout.width > layout.height;
    fit();
    if (wide !== (layout.width > layout.height) && !document.fullscreenElement) {
      game.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }
  // A window moved to another screen changes the ratio without a resize.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();

  // Keys: a key held down is one press, however long it is held.
  const held = new Set();
  function padButton(target) {
    return target instanceof Element ? target.closest('button[data-key]') : null;
  }
  function keyButton(event) {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (/^[a-z]$/.test(key) || byKey.has(key)) return byKey.get(key);
    return byPlace.get(event.code);
  }
  window.addEventListener('keydown', (event) => {
    if (state !== 'live' || event.ctrlKey || event.altKey || event.metaKey) return;
    let name;
    if (event.key === 'Enter' || event.key === ' ') {
      const button = padButton(event.target);
      if (button) {
        name = button.dataset.key;
      } else if (event.target instanceof Element && event.target.closest('button, a, input, select, textarea')) {
        return;  // another control's own key
      } else if (event.key === ' ') {
        event.preventDefault();
        return;
      }
    }
    name = name || keyButton(event);
    if (!name) return;
    event.preventDefault();
    const id = event.code || event.key;
    if (event.repeat || held.has(id)) return;
    held.add(id);
    press(name);
  });
  window.addEventListener('keyup', (event) => {
    held.delete(event.code || event.key);
    if (event.key === ' ' && padButton(event.target)) event.preventDefault();
  });
  window.addEventListener('blur', () => held.clear());

  // A touch or a click presses at once; sliding off the button afterwards changes nothing.
  for (const button of padButtons) {
    const name = button.dataset.key;
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      press(name);
    });
    // The click that assistive software sends, with no pointer or key before it.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) press(name);
    });
  }
  game.addEventListener('contextmenu', (event) => event.preventDefault());

  // Gamepads with the standard mapping: the key table's buttons by number, and the left stick as the
  // direction pad, pushed well over to press and let back most of the way to release. They are read
  // once a display frame while one is connected, and not at all otherwise.
  const PUSHED = 0.6, LET_GO = 0.35;
  const sticks = new Map();  // each pad's stick's held direction
  let padsDown = new Set(), reading = 0;

  function stick(pad) {
    const [x = 0, y = 0] = pad.axes;
    const along = { LEFT: -x, RIGHT: x, UP: -y, DOWN: y };
    let held = sticks.get(pad.index);
    if (!held || along[held] < LET_GO) {
      const [name, most] = Object.entries(along).reduce((best, next) => (next[1] > best[1] ? next : best));
      held = most >= PUSHED ? name : null;
      sticks.set(pad.index, held);
    }
    return held;
  }

  function readPads() {
    const pads = [...navigator.getGamepads()].filter((pad) => pad && pad.connected);
    const playing = pads.filter((pad) => pad.mapping === 'standard');
    const down = new Set();
    for (const pad of playing) {
      for (const [number, name] of byNumber) if (pad.buttons[number] && pad.buttons[number].pressed) down.add(name);
      const held = stick(pad);
      if (held) down.add(held);
    }
    for (const name of down) if (!padsDown.has(name)) press(name);
    padsDown = down;
    for (const index of sticks.keys()) if (!playing.some((pad) => pad.index === index)) sticks.delete(index);
    let line = '';
    if (playing.length === 1) line = 'A gamepad is connected: it plays as the console\'s buttons (see the key table).';
    else if (playing.length) line = `${playing.length} gamepads are connected: they play as the console's buttons.`;
    else if (pads.length) line = 'A gamepad is connected, but this browser does not know where its buttons are, so it cannot play.';
    if (padLine.textContent !== line) padLine.textContent = line;
    padLine.hidden = !line;
    return pads.length > 0;
  }

  function everyFrame() {
    reading = readPads() ? requestAnimationFrame(everyFrame) : 0;
  }
  if (navigator.getGamepads) {
    for (const change of ['gamepadconnected', 'gamepaddisconnected']) {
      window.addEventListener(change, () => {
        if (!reading) everyFrame();
      });
    }
  }

  window.tolvane = {
    ready,
    rows: () => rows.slice(),
    frame: () => context.getImageData(0, 0, WIDTH, HEIGHT).data,
    get presses() { return presses; },
    get last() { return last; },
    get waiting() { return wake !== null; },
    get layout() { return layout; },
  };

  if (location.protocol === 'file:') {
    fail('This page was opened from the disk, and browsers do not let such a page load the game. '
      + 'Serve its folder with a web server, as make serve does, and open the address the server gives.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it has no WebAssembly. A current version of any major browser has it.');
    return;
  }
  // Without keep.js the game would be lost with the page.
  if (!keep) {
    fail('The game could not be loaded: its file keep.js is missing or damaged.');
    return;
  }

  // Loading: tolvane.wasm is fetched once (the page preloads it) and compiled as it comes where the
  // server says it is WebAssembly, else from its bytes.
  const couldNot = (why) => `The game could not be loaded: ${why}.`;
  const stopped = (detail) => fail(`The game has stopped because of an error inside it (${detail}).`);
  class LoadError extends Error {}
  const wasm = fetch('tolvane.wasm');
  wasm.catch(() => {});

  const BROKEN = 'the connection failed while tolvane.wasm was coming';

  // The bytes of a body as they come, or -1 where the connection breaks.
  async function received(body) {
    const reader = body.getReader();
    let total = 0;
    try {
      for (let part = await reader.read(); !part.done; part = await reader.read()) total += part.value.byteLength;
      return total;
    } catch (error) {
      return -1;
    }
  }

  // A body shorter than the length the server gave is a broken connection, which some engines hand over
  // as a whole response; a compressed body's length is not that of its bytes, and is not checked.
  async function instantiate(imports) {
    const response = await wasm;
    if (!response.ok) throw new LoadError(`its file tolvane.wasm is missing (the server answered ${response.status})`);
    const type = response.headers.get('Content-Type') || '';
    const length = response.headers.get('Content-Encoding') ? NaN : Number(response.headers.get('Content-Length') || NaN);
    if (typeof WebAssembly.instantiateStreaming === 'function' && /^application\/wasm\b/i.test(type)) {
      const came = Number.isFinite(length) && response.body ? received(response.clone().body) : null;
      try {
        return await WebAssembly.instantiateStreaming(response, imports);
      } catch (error) {
        if (came && await came < length) throw new LoadError(BROKEN);
        throw error;
      }
    }
    const bytes = await response.arrayBuffer();
    if (bytes.byteLength < length) throw new LoadError(BROKEN);
    if (!bytes.byteLength) throw new LoadError('its file tolvane.wasm is empty');
    return WebAssembly.instantiate(bytes, imports);
  }

  // A refused fetch comes as a failed connection; the browser's report of the refusal may come after it.
  async function loadFailure(error) {
    if (error instanceof LoadError) return couldNot(error.message);
    if (error instanceof TypeError) await new Promise((later) => setTimeout(later, 100));
    if (load.wasmRefused() || /Content Security Policy/i.test(String(error && error.message))) {
      return couldNot('this site\'s security policy (Content-Security-Policy) does not let it run WebAssembly. '
        + 'The site must allow it with \'wasm-unsafe-eval\' in the policy\'s script-src');
    }
    const refused = load.filesRefused();
    if (refused.some(({ file }) => file === 'tolvane.wasm')) {
      const files = [...new Set(refused.map(({ file, directive }) => `${file} (${directive})`))].join(', ');
      return couldNot(`this site's security policy (Content-Security-Policy) refuses its files ${files}. `
        + 'The site must allow them with \'self\' in those directives');
    }
    if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError) {
      return couldNot('its file tolvane.wasm is damaged');
    }
    return couldNot(BROKEN);
  }

  // The kept game, this page's once the page before has let it go. A long one is said to be resuming
  // before its replay holds the page.
  const LONG_JOURNAL = 16 * 1024;  // some 8,000 presses, a quarter of a second to replay on a PC
  async function claimGame() {
    keep.onGone(away);
    const bytes = await keep.claim();
    window.Module.keep.bytes = bytes;
    if (!bytes.length) return;
    messageText.textContent = 'Resuming the game\u2026';
    if (bytes.length > LONG_JOURNAL) {
      await new Promise((painted) => {
        requestAnimationFrame(() => setTimeout(painted, 0));
        setTimeout(painted, 100);
      });
    }
  }

  // A page opened later plays the game now, or (free) did and has closed: this one says so, with a button
  // that brings it back.
  function away(free) {
    if (state === 'failed') return;
    state = 'away';
    queue.length = 0;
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

  // A kept journal that stops the board as it is replayed is dropped, and the page loads again with a new game.
  function resumeStopped() {
    if (!resuming || !keep.stopped()) return false;
    state = 'failed';
    return true;
  }

  let instantiating = false, running = false, lastError = '';
  window.Module = {
    page: {
      buttons: (names) => { buttons = names.split(','); },
      take: () => (queue.length ? take() : -1),
      show,
      wait: () => new Promise((resume) => { wake = resume; }),
      // A long replay says how far it has come, and lets the browser draw that (a hidden page, whose
      // timers the browser slows, goes on at once).
      resuming: (done, total) => {
        messageText.textContent = `Resuming the game\u2026 ${Math.floor((100 * done) / total)}%`;
        return document.hidden ? null : new Promise((drawn) => setTimeout(drawn, 0));
      },
    },
    keep: {
      bytes: new Uint8Array(0),
      found: (reading) => {
        resuming = reading === 'resumed';
        keep.found(reading);
      },
      append: (bytes) => keep.append(bytes),
      cut: (size) => keep.cut(size),
      replace: (bytes) => keep.replace(bytes),
      flush: () => keep.flush(),
    },
    instantiateWasm: (imports, done) => {
      instantiating = true;
      // The game starts inside done(), and replays the kept presses before it first waits.
      Promise.all([instantiate(imports), claimGame()]).then(([result]) => {
        try {
          done(result.instance, result.module);
        } catch (error) {
          if (!resumeStopped()) throw error;
        }
      }, (error) => loadFailure(error).then(fail));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => { lastError = text; console.error(text); },
    onRuntimeInitialized: () => { running = true; },
    onAbort: (what) => {
      if (resumeStopped()) return;
      if (running) stopped(lastError || String(what));
      else fail(couldNot('its file tolvane.wasm is damaged'));
    },
  };
  window.addEventListener('error', (event) => {
    if (/\/tolvane\.js$/.test(event.filename || '')) {
      if (running) stopped(event.message);
      else fail(couldNot('its file tolvane.js is damaged'));
    } else if (/\/page\.js$/.test(event.filename || '')) {
      stopped(event.message);
    }
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason instanceof WebAssembly.RuntimeError) stopped(event.reason.message);
  });

  const script = document.createElement('script');
  try {
    script.src = scriptAddress('tolvane.js');
  } catch (error) {
    fail(couldNot('this site\'s security policy (Content-Security-Policy) requires Trusted Types and refuses '
      + 'the page\'s own policy. The site must name it, tolvane, in the policy\'s trusted-types list'));
    return;
  }
  script.onerror = () => fail(couldNot('its file tolvane.js is missing, or the connection failed'));
  // tolvane.js asks for its module as it runs: one that did not is empty or damaged.
  script.onload = () => {
    if (!instantiating) fail(couldNot('its file tolvane.js is empty or damaged'));
  };
  document.body.appendChild(script);
})();
