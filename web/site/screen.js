// The console's screen on the page: the picture, its rows as text, and what a press told the player.
'use strict';
function consoleScreen(canvas) {
  const rowsBox = document.getElementById('rows');
  const said = document.getElementById('said');
  // The console's screen is the canvas's size; its rows are the lines of text the game sends.
  const WIDTH = canvas.width, HEIGHT = canvas.height;
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const rowLines = [];
  let rows = [];

  return {
    rows: () => rows.slice(),
    frame: () => context.getImageData(0, 0, WIDTH, HEIGHT).data,
    // The picture, the rows, and what the press told a player who hears or reads the screen (null:
    // nothing), said at once in one announcement: a new element, which every engine reports, put there
    // before the rows change, so that no reader drops it for coming too soon after another change.
    draw(rgba, text, told) {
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
    },
  };
}
