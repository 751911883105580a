// Browser keys to the keys the game reads: a scan code and a code page 866
// character, as a PC keyboard gives them. Characters come from KeyboardEvent.key,
// so any keyboard layout types what it shows (Latin or Cyrillic).
"use strict";

const VELMORA_KEYS = (() => {
  // Keys without a character, and the control keys, by their DOM name.
  const named = VELMORA_PROTOCOL.keys;
  const byteOf = new Map();
  VELMORA_CODEPAGE.unicode.forEach((cp, b) => { if (b >= 0x20 && !byteOf.has(cp)) byteOf.set(cp, b); });

  // [scan, ch] for a key by its DOM name (the on-screen keys), or null.
  function forName(name) {
    return Object.prototype.hasOwnProperty.call(named, name) ? named[name] : null;
  }

  // [scan, ch] for one typed character (the device's own keyboard), or null
  // when code page 866 has no such character.
  function forChar(ch) {
    if (ch === "\n" || ch === "\r") return named.Enter;
    const b = byteOf.get(ch.codePointAt(0));
    return b === undefined ? null : [VELMORA_CODEPAGE.scan[b], b];
  }

  // [scan, ch] for a keydown event, or null when the game has no use for it
  // (the browser then keeps its own meaning, e.g. Ctrl+W closes the tab).
  function forEvent(e) {
    if (e.isComposing) return null;
    const altGr = e.getModifierState && e.getModifierState("AltGraph");
    if ((e.ctrlKey || e.metaKey || e.altKey) && !altGr) return null;
    const key = forName(e.key);
    if (key) return key;
    const chars = Array.from(e.key);
    if (chars.length !== 1) return null;
    return forChar(chars[0]);
  }
  return { forEvent, forName, forChar };
})();
