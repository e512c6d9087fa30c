// Says what went wrong in the screen's place, with a way to try again. It is a file of its own, run
// before page.js, so that a page.js that is missing, damaged, blocked or slow to come is told too.
'use strict';
(function () {
  const slow = setTimeout(() => say('The game is taking long to load: the connection may be slow or broken.'), 8000);
  const again = document.getElementById('again');
  // The screen's box is the picture's size, also for a page that page.js never comes to.
  const screen = document.getElementById('screen'), canvas = document.getElementById('picture');
  screen.style.setProperty('--w', canvas.width + 'px');
  screen.style.setProperty('--h', canvas.height + 'px');
  const files = ['./', 'loader.js', 'page.js', 'keep.js', 'page.css', 'tolvane.js', 'tolvane.wasm'];
  let failed = false;

  function say(text, failure) {
    const message = document.getElementById('message'), words = document.getElementById('message-text');
    if (failure) {
      failed = true;
      words.setAttribute('role', 'alert');
      for (const button of document.querySelectorAll('button[data-key]')) button.setAttribute('aria-disabled', 'true');
    }
    // A page that page.js never laid out is shown as it stands.
    const page = document.getElementById('page');
    if (!page.dataset.intro) page.dataset.intro = 'below';
    words.textContent = text;
    message.hidden = false;
    again.hidden = false;
    again.focus({ preventScroll: true });
  }

  // What the host's security policy refused, as the browser reports it: WebAssembly, or a file by the
  // directive that refused it (style-src-elem is the host's style-src). What it refused before this
  // script ran (the style sheet) only the browser's reports still hold.
  const refused = [];
  document.addEventListener('securitypolicyviolation', (event) => refused.push(event));
  const report = (list) => refused.push(...list.map(({ body }) => ({ blockedURI: body.blockedURL,
                                                                     effectiveDirective: body.effectiveDirective })));
  const reports = window.ReportingObserver && new ReportingObserver(report, { types: ['csp-violation'], buffered: true });
  if (reports) reports.observe();
  const fileOf = (uri) => {
    try {
      return new URL(uri).pathname.split('/').pop() || 'the page';
    } catch (error) {
      return null;
    }
  };

  // page.js calls fail with what went wrong, or settled once the title is drawn.
  window.tolvaneLoad = {
    fail(text) { clearTimeout(slow); say(text, true); },
    settled() { clearTimeout(slow); },
    wasmRefused: () => refused.some((event) => event.blockedURI === 'wasm-eval' || /wasm/.test(event.sample || '')),
    filesRefused: () => {
      if (reports) report(reports.takeRecords());
      return refused.filter((event) => fileOf(event.blockedURI)).map((event) => ({
        file: fileOf(event.blockedURI),
        directive: (event.effectiveDirective || event.violatedDirective || '').split(' ')[0].replace(/-(elem|attr)$/, ''),
      }));
    },
  };

  // Fresh copies of the files first, so that the reload cannot take a bad one from the cache; while
  // they cannot be had the page stays, and says so.
  again.addEventListener('click', () => {
    again.disabled = true;
    Promise.all(files.map((file) => fetch(file, { cache: 'reload' }).then((response) => {
      if (!response.ok) throw new Error(`the server answered ${response.status} for ${file === './' ? 'the page' : file}`);
      return response.arrayBuffer();
    }))).then(() => location.reload(), (error) => {
      again.disabled = false;
      const why = error instanceof TypeError ? 'the server cannot be reached' : error.message;
      say(`The game's files cannot be had yet (${why}). Try again once the connection is back.`, failed);
    });
  });

  window.addEventListener('load', () => {
    if (!window.tolvane) window.tolvaneLoad.fail('The game could not be loaded: its file page.js is missing or damaged.');
  });
})();
