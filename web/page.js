// The page around the game: loads it, draws its screen, hands it key presses and says what went wrong.
'use strict';
(function () {
  const WIDTH = 240, HEIGHT = 160, ROWS = 20;
  // The keys of the key table, by the name a browser gives them.
  const KEYS = {};
  for (const row of document.querySelectorAll('tr[data-keys]')) {
    for (const pair of row.dataset.keys.split(' ')) {
      const [key, name] = pair.split(':');
      KEYS[key] = name;
    }
  }

  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const message = document.getElementById('message');
  const rowsBox = document.getElementById('rows');
  const pad = document.querySelector('.pad');
  const rowLines = [];
  for (let r = 0; r < ROWS; r++) rowLines.push(rowsBox.appendChild(document.createElement('div')));

  let buttons = [];        // the game's names of its buttons; a press is handed over as an index
  const queue = [];        // presses not yet taken, by name
  let wake = null;         // resumes the game's wait with a press
  let presses = 0, started = false, failed = false;
  let rows = new Array(ROWS).fill('');

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});

  function fail(text) {
    if (failed) return;
    failed = true;
    queue.length = 0;
    wake = null;
    message.setAttribute('role', 'alert');
    message.textContent = text;
    message.hidden = false;
    rejectReady(new Error(text));
  }

  function take() {
    presses++;
    return buttons.indexOf(queue.shift());
  }

  // Before the title is drawn nobody could have seen what a key would do.
  function press(name) {
    if (failed || !started) return;
    queue.push(name);
    if (wake) {
      const resume = wake;
      wake = null;
      resume(take());
    }
  }

  function show(rgba, text) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    const lines = String.fromCharCode.apply(null, text).split('\n');
    for (let r = 0; r < ROWS; r++) {
      if (lines[r] === rows[r]) continue;
      rowLines[r].textContent = lines[r];
    }
    rows = lines.slice(0, ROWS);
    if (!started) {
      started = true;
      message.hidden = true;
      resolveReady();
    }
  }

  // The largest whole scale, in device pixels, that fits the width and leaves the buttons in view.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.parentElement;
    const style = getComputedStyle(box);
    const width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const others = pad.getBoundingClientRect().bottom + window.scrollY - canvas.getBoundingClientRect().height;
    const height = window.innerHeight - others - 8;
    const scale = Math.max(1, Math.floor(Math.min(width * ratio / WIDTH, height * ratio / HEIGHT)));
    canvas.style.width = WIDTH * scale / ratio + 'px';
    canvas.style.height = HEIGHT * scale / ratio + 'px';
  }
  fit();
  window.addEventListener('resize', fit);

  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const name = KEYS[event.key.length === 1 ? event.key.toLowerCase() : event.key];
    if (!name) return;
    event.preventDefault();
    press(name);
  });

  for (const button of document.querySelectorAll('button[data-key]')) {
    const name = button.dataset.key;
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      press(name);
    });
    // Space on a focused button; a pointer's click has been played at its pointerdown.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) press(name);
    });
  }

  window.tolvane = {
    ready,
    rows: () => rows.slice(),
    frame: () => context.getImageData(0, 0, WIDTH, HEIGHT).data,
    get presses() { return presses; },
    get waiting() { return wake !== null; },
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it has no WebAssembly. A current version of any major browser has it.');
    return;
  }

  let loaded = false, lastError = '';
  const stopped = (detail) => fail(`The game has stopped because of an error inside it (${detail}). Reload the page to start again.`);
  const missing = (file) => fail(`The game could not be loaded: its file ${file}. Reload the page to try again.`);
  window.Module = {
    page: {
      buttons: (names) => { buttons = names.split(','); },
      take: () => (queue.length ? take() : -1),
      show,
      wait: () => new Promise((resume) => { wake = resume; }),
    },
    print: (text) => console.log(text),
    printErr: (text) => { lastError = text; console.error(text); },
    onRuntimeInitialized: () => { loaded = true; },
    onAbort: (what) => (loaded ? stopped(lastError || String(what)) : missing('tolvane.wasm is missing or damaged')),
  };
  window.addEventListener('error', (event) => {
    if (/\/(tolvane|page)\.js$/.test(event.filename || '')) stopped(event.message);
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason instanceof WebAssembly.RuntimeError) stopped(event.reason.message);
  });

  const script = document.createElement('script');
  script.src = 'tolvane.js';
  script.onerror = () => missing('tolvane.js is missing');
  document.body.appendChild(script);
})();
