// The player's presses: the keyboard, a touch or a click on the page's buttons, and gamepads, each
// handed to `press` by the name of the console's button.
'use strict';
function listenForPresses({ game, padButtons }, live, press) {
  const padLine = document.getElementById('gamepad');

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
    if (!live() || event.ctrlKey || event.altKey || event.metaKey) return;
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
}
