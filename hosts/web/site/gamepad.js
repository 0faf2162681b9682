// Gamepads on the page: every frame while a pad is connected the Gamepad
// API's pads (standard layout) go to the game's pad mapping as one pad
// (dorvex.sendPad), which types the keys the buttons stand for. With no pad
// the page asks for no frames at all. The name picker the mapping keeps is drawn here,
// over the screen, never on it.
//
// A browser tells of a pad only while the page listens for one: Chromium
// then reads every pad on a thread of its own 60 times a second (about 1 %
// of a core here with no pad at all), for as long as a `gamepadconnected`
// listener is there. So until a pad has shown itself the page listens in
// spells, half a second every second and a half, and once more whenever the
// page comes back into view or gets the focus (a pad may have been plugged in
// meanwhile); a pad shows itself when a button is pressed or held in a
// spell, or at once in any spell after its first press.
(function () {
  'use strict';
  const page = window.dorvex;
  if (!page || !navigator.getGamepads) return;

  // The standard layout's buttons as the pad mapping's (hosts/common/pad_map.h).
  const Buttons = [
    [0, 0],   // A
    [1, 1],   // B
    [2, 2],   // X
    [3, 3],   // Y
    [9, 4],   // Start
    [8, 5],   // Select (Back)
    [4, 6],   // L1
    [5, 7],   // R1
    [10, 8],  // L3
    [11, 9],  // R3
    [12, 10], [13, 11], [14, 12], [15, 13],  // D-pad up, down, left, right
  ];
  const PickerOpen = 8, Rows = 6, Columns = 13;

  function pressed(button) { return Boolean(button) && (button.pressed || button.value > 0.5); }
  function axis(value) { return Math.max(-32768, Math.min(32767, Math.round((value || 0) * 32767))); }

  // Every pad's buttons together; the stick of the first pad that leans;
  // whether any pad is there.
  function state() {
    let held = 0, x = 0, y = 0, pads = 0;
    for (const pad of navigator.getGamepads() || []) {
      if (!pad || pad.connected === false) continue;
      ++pads;
      for (const [index, bit] of Buttons) if (pressed(pad.buttons[index])) held |= 1 << bit;
      if (!x && !y && pad.axes) { x = axis(pad.axes[0]); y = axis(pad.axes[1]); }
    }
    return [held, x, y, pads];
  }

  let picker = null;
  function buildPicker() {
    const grid = document.createElement('div');
    grid.id = 'pad-picker';
    grid.hidden = true;
    const title = document.createElement('div');
    title.className = 'title';
    title.textContent = 'A types  B deletes  Start Enter  R3 closes';
    grid.append(title);
    const label = (row, column) => window.Module.UTF8ToString(window.Module._dorvex_picker_label(row, column));
    const cells = [];
    for (let row = 0; row < Rows; ++row) {
      for (let column = 0; column < Columns;) {
        const cell = document.createElement('span');
        const text = label(row, column);
        let span = 1;
        while (column + span < Columns && row === Rows - 1 && label(row, column + span) === text) ++span;
        cell.textContent = text === ' ' ? '_' : text;
        cell.style.gridRow = String(row + 2);
        cell.style.gridColumn = (column + 1) + ' / span ' + span;
        for (let c = column; c < column + span; ++c) cells[row * Columns + c] = cell;
        grid.append(cell);
        column += span;
      }
    }
    document.getElementById('screen-area').append(grid);
    return { grid, cells, shown: -1 };
  }

  function showPicker(result) {
    if (!picker) picker = buildPicker();
    const open = (result & PickerOpen) !== 0;
    picker.grid.hidden = !open;
    const at = open ? ((result >> 8) & 15) * Columns + ((result >> 12) & 15) : -1;
    if (at === picker.shown) return;
    if (picker.shown >= 0) picker.cells[picker.shown].classList.remove('chosen');
    if (at >= 0) picker.cells[at].classList.add('chosen');
    picker.shown = at;
  }

  let last = '', polling = false;
  function frame() {
    const [held, x, y, pads] = state();
    const now = held + ',' + x + ',' + y;
    const pickerOpen = picker && !picker.grid.hidden;
    // The last pad gone, with nothing held and nothing left to say: no more
    // frames, and back to listening in spells.
    polling = pads > 0 || now !== last || pickerOpen;
    if (polling) requestAnimationFrame(frame);
    else stopListening();
    if (page.state !== 'running') return;
    // Nothing held and nothing changed: no call (the mapping's settling and
    // repeat only run while something is held).
    if (!held && now === last && !pickerOpen) return;
    last = now;
    showPicker(page.sendPad(held, x, y));
  }
  function poll() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(frame);
  }

  // Spells of listening while no pad is there.
  const SpellMs = 500, SpellEveryMs = 1500;
  let listening = false, spellEnd = 0;
  function listen() {
    if (polling || document.hidden) return;
    clearTimeout(spellEnd);
    spellEnd = setTimeout(() => { if (!polling) stopListening(); }, SpellMs);
    if (listening) return;
    listening = true;
    window.addEventListener('gamepadconnected', poll);
    if (state()[3] > 0) poll();     // (an engine that names a known pad only when asked)
  }
  function stopListening() {
    if (!listening) return;
    listening = false;
    window.removeEventListener('gamepadconnected', poll);
  }
  // From the moment the program runs: the first listener starts the
  // browser's gamepad service, which held up the page's start.
  page.ready.then(() => {
    listen();
    setInterval(listen, SpellEveryMs);
    document.addEventListener('visibilitychange', listen);
    window.addEventListener('focus', listen);
  });
})();
