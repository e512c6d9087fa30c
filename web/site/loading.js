// Loads the game (tolvane.js and tolvane.wasm) and says why it could not; registers the service worker.
'use strict';
function gameLoading(load, fail) {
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

  // tolvane.wasm is fetched once (the page preloads it) and compiled as it comes where the server says
  // it is WebAssembly, else from its bytes.
  const couldNot = (why) => `The game could not be loaded: ${why}.`;
  class LoadError extends Error {}
  const wasm = fetch('tolvane.wasm');
  wasm.catch(() => {});
  let instantiating = false;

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
    instantiating = true;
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
  async function failure(error) {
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

  // tolvane.js, which asks for its module as it runs: one that did not is empty or damaged.
  function start() {
    const script = document.createElement('script');
    try {
      script.src = scriptAddress('tolvane.js');
    } catch (error) {
      fail(couldNot('this site\'s security policy (Content-Security-Policy) requires Trusted Types and refuses '
        + 'the page\'s own policy. The site must name it, tolvane, in the policy\'s trusted-types list'));
      return;
    }
    script.onerror = () => fail(couldNot('its file tolvane.js is missing, or the connection failed'));
    script.onload = () => {
      if (!instantiating) fail(couldNot('its file tolvane.js is empty or damaged'));
    };
    document.body.appendChild(script);
  }

  return { couldNot, instantiate, failure, keepForOffline, start };
}
