// The touch keypad: the keys of the game as buttons, for tablets and phones.
// Each button sends exactly the keystroke of its key through the page's key
// table (dorvex.sendKey), one per tap; a held button repeats as a held key
// does, until the finger lifts or leaves it. A text field brings up the system's on-screen keyboard for a name.
"use strict";

const DorvexKeypad = (() => {
  const REPEAT_DELAY_MS = 500;
  const REPEAT_INTERVAL_MS = 100;  // 10 a second

  // The direction pad in the keypad's layout; its middle is no key (a "5"
  // would quit from the main menu).
  const DIRECTIONS = [
    { label: "↖", code: "Home", key: "Home", title: "up and left" },
    { label: "↑", code: "ArrowUp", key: "ArrowUp", title: "up" },
    { label: "↗", code: "PageUp", key: "PageUp", title: "up and right" },
    { label: "←", code: "ArrowLeft", key: "ArrowLeft", title: "left" },
    null,
    { label: "→", code: "ArrowRight", key: "ArrowRight", title: "right" },
    { label: "↙", code: "End", key: "End", title: "down and left" },
    { label: "↓", code: "ArrowDown", key: "ArrowDown", title: "down" },
    { label: "↘", code: "PageDown", key: "PageDown", title: "down and right" },
  ];

  // The menu digits, the answers to the game's questions, and the function keys.
  const KEYS = [
    { label: "0", code: "Digit0", key: "0" },
    { label: "1", code: "Digit1", key: "1" },
    { label: "2", code: "Digit2", key: "2" },
    { label: "3", code: "Digit3", key: "3" },
    { label: "4", code: "Digit4", key: "4" },
    { label: "5", code: "Digit5", key: "5" },
    { label: "Esc", code: "Escape", key: "Escape" },
    { label: "y", code: "KeyY", key: "y" },
    { label: "n", code: "KeyN", key: "n" },
    { label: "Enter", code: "Enter", key: "Enter" },
    { label: "⌫", code: "Backspace", key: "Backspace", title: "Backspace" },
    { label: "help", code: "F1", key: "F1", title: "F1" },
    { label: "sound", code: "F2", key: "F2", title: "F2" },
    { label: "colours", code: "F3", key: "F3", title: "F3" },
    { label: "players", code: "KeyL", key: "l", ctrl: true, title: "Ctrl-L" },
  ];

  // US layout positions of the printable characters a name may hold and of the
  // rest of ASCII, as DOM code names with the shift they need.
  const PUNCTUATION = {
    " ": ["Space", false], "'": ["Quote", false], '"': ["Quote", true], "-": ["Minus", false],
    _: ["Minus", true], "=": ["Equal", false], "+": ["Equal", true], "[": ["BracketLeft", false],
    "{": ["BracketLeft", true], "]": ["BracketRight", false], "}": ["BracketRight", true],
    "\\": ["Backslash", false], "|": ["Backslash", true], ";": ["Semicolon", false],
    ":": ["Semicolon", true], ",": ["Comma", false], "<": ["Comma", true], ".": ["Period", false],
    ">": ["Period", true], "/": ["Slash", false], "?": ["Slash", true], "`": ["Backquote", false],
    "~": ["Backquote", true], "!": ["Digit1", true], "@": ["Digit2", true], "#": ["Digit3", true],
    $: ["Digit4", true], "%": ["Digit5", true], "^": ["Digit6", true], "&": ["Digit7", true],
    "*": ["Digit8", true], "(": ["Digit9", true], ")": ["Digit0", true],
  };

  // The key a character is typed with: code, key and modifiers for sendKey.
  function keyOfCharacter(ch) {
    if (/^[a-z]$/.test(ch)) return { code: "Key" + ch.toUpperCase(), key: ch, mods: {} };
    if (/^[A-Z]$/.test(ch)) return { code: "Key" + ch, key: ch, mods: { shift: true } };
    if (/^[0-9]$/.test(ch)) return { code: "Digit" + ch, key: ch, mods: {} };
    const at = PUNCTUATION[ch];
    if (at) return { code: at[0], key: ch, mods: { shift: at[1] } };
    return { code: "", key: ch, mods: {} };  // not on the PC's keyboard: the key table drops it
  }

  const MODIFIERS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "OS"]);

  function modifiersOf(k) {
    return k.ctrl ? { ctrl: true } : {};
  }

  // A button that sends its key when pressed and repeats while held. The
  // timers are given, so that the repeat can be tested step by step.
  function holdToRepeat(button, fire, timers) {
    let delay = null, repeat = null, pointer = null;
    const stop = () => {
      timers.clearTimeout(delay);
      timers.clearInterval(repeat);
      delay = repeat = pointer = null;
      button.classList.remove("down");
    };
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();  // keeps the focus (and an open on-screen keyboard) where it is
      if (pointer !== null) return;
      pointer = event.pointerId;
      if (button.setPointerCapture) {
        try { button.setPointerCapture(event.pointerId); } catch (_) { /* synthetic pointer */ }
      }
      button.classList.add("down");
      fire();
      delay = timers.setTimeout(() => {
        delay = null;
        fire();
        repeat = timers.setInterval(fire, REPEAT_INTERVAL_MS);
      }, REPEAT_DELAY_MS);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
      button.addEventListener(type, (event) => {
        if (event.pointerId === pointer) stop();
      });
    // A finger that slides off the button lets go of its key (the capture
    // sends its moves here wherever it is).
    button.addEventListener("pointermove", (event) => {
      if (event.pointerId !== pointer) return;
      const r = button.getBoundingClientRect();
      if (event.clientX < r.left || event.clientX >= r.right || event.clientY < r.top || event.clientY >= r.bottom) stop();
    });
    button.addEventListener("contextmenu", (event) => event.preventDefault());
    return stop;
  }

  // The field the on-screen keyboard types into. It stays empty: typed text
  // becomes character keystrokes, deletion Backspace and a line break Enter.
  // Text being composed (as some on-screen keyboards do word by word) is sent
  // as it changes, with Backspaces for what the composition takes back.
  function attachTextField(field, send) {
    let sent = "";  // the composed text already sent as keystrokes
    const typeText = (text) => {
      for (const ch of text) {
        const k = keyOfCharacter(ch);
        send(k.code, k.key, k.mods);
      }
    };
    const backspace = () => send("Backspace", "Backspace", {});
    const enter = () => send("Enter", "Enter", {});

    field.addEventListener("beforeinput", (event) => {
      if (event.isComposing) return;  // the input event below follows the composition
      switch (event.inputType) {
        case "insertText":
        case "insertReplacementText":
          typeText(event.data || "");
          break;
        case "deleteContentBackward":
          backspace();
          break;
        case "insertLineBreak":
        case "insertParagraph":
          enter();
          break;
        default:
          break;  // deleting forwards, cutting, pasting a selection: nothing on the PC
      }
      event.preventDefault();
    });
    field.addEventListener("input", () => {
      const now = field.value;
      let same = 0;
      while (same < sent.length && same < now.length && sent[same] === now[same]) ++same;
      for (let i = same; i < sent.length; ++i) backspace();
      typeText(now.slice(same));
      sent = now;
    });
    field.addEventListener("compositionend", () => {
      field.value = "";
      sent = "";
    });
    // A hardware keyboard typing into the field: characters arrive as text
    // above; Enter and Backspace are taken here (a field of one line has no
    // line break to insert, and an empty one nothing to delete); every other
    // key goes to the game as it would outside the field (the page's own key
    // handler leaves keys typed into a field alone).
    field.addEventListener("keydown", (event) => {
      if (event.isComposing || event.keyCode === 229 || MODIFIERS.has(event.key)) return;
      if (event.key === "Enter" || event.key === "Backspace") {
        event.preventDefault();
        (event.key === "Enter" ? enter : backspace)();
        return;
      }
      if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) return;
      const numLock = event.getModifierState ? event.getModifierState("NumLock") : true;
      if (send(event.code, event.key, { shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey, numLock }))
        event.preventDefault();
    });
  }

  function makeButton(k, className) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = className;
    button.textContent = k.label;
    button.title = k.title || k.label;
    button.dataset.code = k.code;
    return button;
  }

  // Builds the pad into `slot`. `send(code, key, modifiers)` delivers a key;
  // `timers` defaults to the window's.
  function build(slot, send, timers = window) {
    const pad = document.createElement("div");
    pad.id = "keypad";
    const dirs = document.createElement("div");
    dirs.className = "keypad-dirs";
    for (const k of DIRECTIONS) {
      if (!k) {
        const hub = document.createElement("div");
        hub.className = "keypad-hub";
        dirs.append(hub);
        continue;
      }
      const button = makeButton(k, "keypad-key keypad-dir");
      holdToRepeat(button, () => send(k.code, k.key, modifiersOf(k)), timers);
      dirs.append(button);
    }
    const keys = document.createElement("div");
    keys.className = "keypad-keys";
    for (const k of KEYS) {
      const button = makeButton(k, "keypad-key" + (k.label.length > 2 ? " keypad-word" : ""));
      holdToRepeat(button, () => send(k.code, k.key, modifiersOf(k)), timers);
      keys.append(button);
    }
    const field = document.createElement("input");
    field.type = "text";
    field.id = "keypad-text";
    field.className = "keypad-text";
    field.setAttribute("autocomplete", "off");
    field.setAttribute("autocorrect", "off");
    field.setAttribute("autocapitalize", "off");
    field.setAttribute("spellcheck", "false");
    field.setAttribute("enterkeyhint", "enter");
    field.setAttribute("aria-label", "type a name");
    field.placeholder = "type a name";
    attachTextField(field, send);
    const typing = makeButton({ label: "abc", code: "", title: "on-screen keyboard" }, "keypad-key keypad-word keypad-abc");
    typing.addEventListener("pointerdown", (event) => event.preventDefault());
    typing.addEventListener("click", () => {
      pad.classList.add("typing");
      field.focus();
    });
    field.addEventListener("blur", () => pad.classList.remove("typing"));
    keys.append(typing);
    pad.append(dirs, keys, field);
    slot.append(pad);
    return { pad, field };
  }

  return { build, keyOfCharacter, DIRECTIONS, KEYS, REPEAT_DELAY_MS, REPEAT_INTERVAL_MS };
})();

// On the page: the pad goes into the layout's pad slot, shown on a touch
// screen or when asked for with the bar's "keypad" button (the choice is kept),
// beside the screen in landscape and below it in portrait.
(() => {
  const slot = document.getElementById("pad-slot");
  const page = window.dorvex;
  if (!slot || !page) return;
  const CHOICE = "dorvex-keypad";
  const touchScreen = () => navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
  const stored = () => {
    try { return localStorage.getItem(CHOICE); } catch (_) { return null; }
  };
  let shown = stored() ? stored() === "shown" : touchScreen();

  DorvexKeypad.build(slot, (code, key, mods) => page.sendKey(code, key, mods));
  const toggle = document.createElement("button");
  toggle.type = "button";
  toggle.id = "keypad-toggle";
  toggle.textContent = "keypad";
  toggle.title = "show or hide the touch keypad";

  const layOut = () => {
    slot.hidden = !shown;
    toggle.setAttribute("aria-pressed", String(shown));
    document.body.classList.toggle("pad-beside", shown && innerWidth > innerHeight);
    if (page.relayout) page.relayout();
  };
  toggle.addEventListener("click", () => {
    shown = !shown;
    try { localStorage.setItem(CHOICE, shown ? "shown" : "hidden"); } catch (_) { /* private mode */ }
    layOut();
  });
  const bar = document.getElementById("bar");
  if (bar) bar.prepend(toggle);
  addEventListener("resize", layOut);
  layOut();
})();
