// The page around the game: runs it, hands it presses and draws what it shows, with the parts that
// the build joins to this file in one (screen.js, layout.js, inputs.js, loading.js and resume.js, the
// kept game's glue); loader.js says what went wrong, keep.js keeps the game.
'use strict';
(function () {
  const load = window.tolvaneLoad;
  const keep = window.tolvaneKeep;

  const elements = {
    page: document.getElementById('page'),
    game: document.getElementById('game'),
    screen: document.getElementById('screen'),
    canvas: document.getElementById('picture'),
    message: document.getElementById('message'),
    messageText: document.getElementById('message-text'),
    padButtons: [...document.querySelectorAll('button[data-key]')],
  };

  let buttons = [];        // the game's names of its buttons; a press is handed over as an index
  let wake = null;         // resumes the game's wait with a press
  let presses = 0, last = null;
  // state is 'loading', then 'live' once the title is drawn, or 'failed', or 'away' in another window's
  // hands; resuming while the kept presses are replayed, until the kept screen is drawn; queue holds the
  // presses not yet taken, by name.
  const play = { state: 'loading', resuming: false, queue: [] };

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});

  function fail(text) {
    if (play.state === 'failed') return;
    play.state = 'failed';
    play.queue.length = 0;
    wake = null;
    load.fail(text);
    rejectReady(new Error(text));
  }

  function take() {
    presses++;
    last = play.queue.shift();
    return buttons.indexOf(last);
  }

  // Before the title is drawn nobody could have seen what a press would do.
  function press(name) {
    if (play.state !== 'live' || !buttons.includes(name)) return;
    play.queue.push(name);
    if (wake) {
      const resume = wake;
      wake = null;
      resume(take());
    }
  }

  const display = consoleScreen(elements.canvas);
  const layout = pageLayout(elements);
  listenForPresses(elements, () => play.state === 'live', press);

  function show(rgba, text, told) {
    display.draw(rgba, text, told);
    if (play.state === 'loading') {
      play.state = 'live';
      play.resuming = false;
      keep.started();
      elements.message.hidden = true;
      for (const button of elements.padButtons) button.removeAttribute('aria-disabled');
      load.settled();
      resolveReady();
      loading.keepForOffline();
    }
  }

  window.tolvane = {
    ready,
    rows: display.rows,
    frame: display.frame,
    get presses() { return presses; },
    get last() { return last; },
    get waiting() { return wake !== null; },
    get layout() { return layout.current; },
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

  const loading = gameLoading(load, fail);
  const kept = keptGame(elements, keep, load, play);
  const stopped = (detail) => fail(`The game has stopped because of an error inside it (${detail}).`);
  let running = false, lastError = '';
  window.Module = {
    page: {
      buttons: (names) => { buttons = names.split(','); },
      take: () => (play.queue.length ? take() : -1),
      show,
      wait: () => new Promise((resume) => { wake = resume; }),
      resuming: kept.progress,
    },
    keep: kept.glue,
    instantiateWasm: (imports, done) => {
      // The game starts inside done(), and replays the kept presses before it first waits.
      Promise.all([loading.instantiate(imports), kept.claim()]).then(([result]) => {
        try {
          done(result.instance, result.module);
        } catch (error) {
          if (!kept.stopped()) throw error;
        }
      }, (error) => loading.failure(error).then(fail));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => { lastError = text; console.error(text); },
    onRuntimeInitialized: () => { running = true; },
    onAbort: (what) => {
      if (kept.stopped()) return;
      if (running) stopped(lastError || String(what));
      else fail(loading.couldNot('its file tolvane.wasm is damaged'));
    },
  };
  window.addEventListener('error', (event) => {
    if (/\/tolvane\.js$/.test(event.filename || '')) {
      if (running) stopped(event.message);
      else fail(loading.couldNot('its file tolvane.js is damaged'));
    } else if (/\/page\.js$/.test(event.filename || '')) {
      stopped(event.message);
    }
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason instanceof WebAssembly.RuntimeError) stopped(event.reason.message);
  });

  loading.start();
})();
