// The page around the game: loads it, lays it out for the window, draws its screen, hands it presses
// and says what went wrong (through the page's tolvaneLoad).
'use strict';
(function () {
  const WIDTH = 240, HEIGHT = 160, ROWS = 20;
  const load = window.tolvaneLoad;

  const page = document.getElementById('page');
  const game = document.getElementById('game');
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const message = document.getElementById('message');
  const rowsBox = document.getElementById('rows');
  const said = document.getElementById('said');
  const padButtons = [...document.querySelectorAll('button[data-key]')];
  const rowLines = [];
  for (let r = 0; r < ROWS; r++) rowLines.push(rowsBox.appendChild(document.createElement('div')));

  // The keys of the key table, by the name a browser gives them, and the letters also by their place
  // on the keyboard, for layouts that have no such letter.
  const byKey = new Map(), byPlace = new Map();
  for (const row of document.querySelectorAll('tr[data-keys]')) {
    for (const pair of row.dataset.keys.split(' ')) {
      const [key, name] = pair.split(':');
      byKey.set(key, name);
      if (/^[a-z]$/.test(key)) byPlace.set('Key' + key.toUpperCase(), name);
    }
  }

  let buttons = [];        // the game's names of its buttons; a press is handed over as an index
  const queue = [];        // presses not yet taken, by name
  let wake = null;         // resumes the game's wait with a press
  let presses = 0, last = null;
  let state = 'loading';   // then 'live' once the title is drawn, or 'failed'
  let rows = new Array(ROWS).fill('');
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

  // The rows that changed are said at once, in one announcement.
  function show(rgba, text) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    const lines = String.fromCharCode.apply(null, text).split('\n').slice(0, ROWS);
    const changed = [];
    for (let r = 0; r < ROWS; r++) {
      if (lines[r] === rows[r]) continue;
      rowLines[r].textContent = lines[r];
      if (lines[r].trim()) changed.push(lines[r].trim());
    }
    rows = lines;
    if (changed.length) said.textContent = changed.join('\n');
    if (state === 'loading') {
      state = 'live';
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
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  // Layout: the largest whole scale, in device pixels, at which the screen and every button are in
  // the first view, held upright or, in a wide window where that gives a larger picture, sideways.
  function firstView() {
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    return [screen, ...padButtons].every((element) => {
      const box = element.getBoundingClientRect();
      return box.left + scrollX >= 0 && box.top + scrollY >= 0
        && box.right + scrollX <= width && box.bottom + scrollY <= height;
    });
  }

  function setLayout(how, scale, ratio) {
    game.dataset.layout = how;
    screen.style.setProperty('--k', scale / ratio);
  }

  function largest(how, most, ratio) {
    for (let scale = most; scale >= 1; scale--) {
      setLayout(how, scale, ratio);
      if (firstView()) return scale;
    }
    return 0;
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    const most = Math.max(1, Math.floor(width * ratio / WIDTH));
    page.dataset.intro = 'below';
    for (const [box, name] of [[game, '--nudge-x'], [game, '--nudge-y'], [screen, '--tx'], [screen, '--ty']]) {
      box.style.setProperty(name, '0px');
    }
    const upright = largest('upright', most, ratio);
    const side = width > height ? largest('side', most, ratio) : 0;
    const how = side > upright || (!upright && width > height) ? 'side' : 'upright';
    const scale = Math.max(upright, side, 1);
    setLayout(how, scale, ratio);
    page.dataset.intro = 'above';
    if (!firstView()) page.dataset.intro = 'below';
    // Every console pixel on whole device pixels: the game moved up and left until the picture's corner
    // is on a whole CSS pixel, where boxes are drawn, and the picture on from there to a device pixel.
    const box = canvas.getBoundingClientRect();
    const x = box.left + scrollX, y = box.top + scrollY;
    const onward = (at) => (Math.ceil(at * ratio - 0.001) - at * ratio) / ratio + 'px';
    game.style.setProperty('--nudge-x', Math.floor(x) - x + 'px');
    game.style.setProperty('--nudge-y', Math.floor(y) - y + 'px');
    screen.style.setProperty('--tx', onward(Math.floor(x)));
    screen.style.setProperty('--ty', onward(Math.floor(y)));
    layout = { how, scale, ratio, width, height };
  }
  fit();
  window.addEventListener('resize', fit);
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

  // Loading: tolvane.wasm is fetched once (the page preloads it) and compiled as it comes where the
  // server says it is WebAssembly, else from its bytes.
  const couldNot = (why) => `The game could not be loaded: ${why}.`;
  const stopped = (detail) => fail(`The game has stopped because of an error inside it (${detail}).`);
  class LoadError extends Error {}
  const wasm = fetch('tolvane.wasm');
  wasm.catch(() => {});

  async function instantiate(imports) {
    const response = await wasm;
    if (!response.ok) throw new LoadError(`its file tolvane.wasm is missing (the server answered ${response.status})`);
    const type = response.headers.get('Content-Type') || '';
    if (typeof WebAssembly.instantiateStreaming === 'function' && /^application\/wasm\b/i.test(type)) {
      return WebAssembly.instantiateStreaming(response, imports);
    }
    const bytes = await response.arrayBuffer();
    if (!bytes.byteLength) throw new LoadError('its file tolvane.wasm is empty');
    return WebAssembly.instantiate(bytes, imports);
  }

  function loadFailure(error) {
    if (error instanceof LoadError) return couldNot(error.message);
    if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError) {
      return couldNot('its file tolvane.wasm is damaged');
    }
    return couldNot('the connection failed while tolvane.wasm was coming');
  }

  let instantiating = false, running = false, lastError = '';
  window.Module = {
    page: {
      buttons: (names) => { buttons = names.split(','); },
      take: () => (queue.length ? take() : -1),
      show,
      wait: () => new Promise((resume) => { wake = resume; }),
    },
    instantiateWasm: (imports, done) => {
      instantiating = true;
      instantiate(imports).then((result) => done(result.instance, result.module),
        (error) => fail(loadFailure(error)));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => { lastError = text; console.error(text); },
    onRuntimeInitialized: () => { running = true; },
    onAbort: (what) => (running ? stopped(lastError || String(what)) : fail(couldNot('its file tolvane.wasm is damaged'))),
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
  script.src = 'tolvane.js';
  script.onerror = () => fail(couldNot('its file tolvane.js is missing, or the connection failed'));
  // tolvane.js asks for its module as it runs: one that did not is empty or damaged.
  script.onload = () => {
    if (!instantiating) fail(couldNot('its file tolvane.js is empty or damaged'));
  };
  document.body.appendChild(script);
})();
