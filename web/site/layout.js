// Lays the game out for the window, and for full screen where the browser allows it.
'use strict';
function pageLayout({ page, game, screen, canvas, padButtons }) {
  const fullButton = document.getElementById('full');
  let layout = null;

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

  // The largest whole scale, in device pixels, at which the screen, every button and the kept game's
  // line are in the first view, held upright or, in a wide window where that gives a larger picture,
  // sideways; where none is, the same without the line; and where nothing fits, the largest at which the
  // screen is in the first view and the rest within its width, under it, sideways where that is as
  // large. The view is the window's, or in full screen the game's own box.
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
    const most = Math.max(1, Math.floor(width * ratio / canvas.width));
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

  // A phone turned after the page was scrolled: the game is brought back into view.
  function turned() {
    const wide = layout.width > layout.height;
    fit();
    if (wide !== (layout.width > layout.height) && !document.fullscreenElement) {
      game.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }

  setUpFullScreen();
  fit();
  window.addEventListener('resize', turned);
  // The kept game's line, put under the game by keep.js, is laid out with it.
  new MutationObserver((changes) => {
    if (changes.some((change) => [...change.addedNodes].some((node) => node.classList && node.classList.contains('kept')))) fit();
  }).observe(page, { childList: true });
  // A window moved to another screen changes the ratio without a resize.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();

  return { get current() { return layout; } };
}
