// The screen's text as a screen reader should read it: frames and block
// graphics become blanks, and the Latin letters the game's texts carry inside
// Russian words (they look the same on the screen: "упpавление", "выбоp", the
// month letters of a graph) become the Cyrillic letters they stand for, so
// that the words are read as words. Only the copy changes; the screen keeps
// its own texts. Every character stays one character, so the copy keeps the
// screen's columns.
"use strict";

const VELMORA_TEXT = (() => {
  const LOOK_ALIKE = {
    A: "А", B: "В", C: "С", E: "Е", H: "Н", K: "К", M: "М", O: "О", P: "Р", T: "Т", X: "Х", Y: "У",
    a: "а", c: "с", e: "е", o: "о", p: "р", x: "х", y: "у",
  };
  const CYRILLIC = /[\u0400-\u04FF]/;
  const LATIN = /[A-Za-z]/;
  const WORDS = /[A-Za-z\u0400-\u04FF]+/g;

  const onlyLookAlikes = (w) => Array.from(w).every((ch) => !LATIN.test(ch) || LOOK_ALIKE[ch]);
  const toCyrillic = (w) => Array.from(w, (ch) => LOOK_ALIKE[ch] || ch).join("");
  const isCyrillic = (w) => CYRILLIC.test(w);

  // One line of the screen in plain letters.
  function plainLine(line) {
    // Box drawing and block elements (U+2500 to U+259F) are no text.
    const text = line.replace(/[\u2500-\u259F]/g, " ");
    const words = [];
    for (const m of text.matchAll(WORDS)) words.push({ at: m.index, w: m[0] });
    // A word with Cyrillic letters has its look-alike Latin ones turned.
    for (const word of words)
      if (isCyrillic(word.w) && LATIN.test(word.w) && onlyLookAlikes(word.w)) word.w = toCyrillic(word.w);
    // A single look-alike letter beside a Cyrillic word is Cyrillic too (the
    // month letters "Я Ф M A M И" of a graph); repeated for runs of them.
    for (let changed = true; changed;) {
      changed = false;
      words.forEach((word, i) => {
        if (word.w.length !== 1 || !LOOK_ALIKE[word.w]) return;
        const before = words[i - 1], after = words[i + 1];
        if ((before && isCyrillic(before.w)) || (after && isCyrillic(after.w))) {
          word.w = LOOK_ALIKE[word.w];
          changed = true;
        }
      });
    }
    let out = "", from = 0;
    for (const word of words) {
      out += text.slice(from, word.at) + word.w;
      from = word.at + word.w.length;
    }
    return out + text.slice(from);
  }

  // A line as it is said: without the blanks that only place it on the screen.
  const spoken = (line) => line.replace(/\s+/g, " ").trim();

  return { plainLine, spoken };
})();
