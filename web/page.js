// The game's screen in the browser: keeps a copy of the 80 x 25 cells that the
// server's messages change, draws them on a canvas from the glyph atlas, and
// sends the keys typed while the screen has the focus. Messages are those of
// the game's stream protocol (see the README): a kind byte, a 16-bit
// little-endian length, the body. On a touch screen a bar of keys under the
// screen and the device's own keyboard stand in for the PC keyboard.
"use strict";

(() => {
  const COLS = 80, ROWS = 25;
  const CW = VELMORA_CODEPAGE.cellWidth, CH = VELMORA_CODEPAGE.cellHeight;
  const KIND = VELMORA_PROTOCOL.kind, HEADER = VELMORA_PROTOCOL.headerSize;
  // How a GameOver says the game ended, and the WebSocket close codes the
  // server uses when the page should not come back.
  const HOW = VELMORA_PROTOCOL.howEnded, CLOSE = VELMORA_PROTOCOL.close;
  const BLINK_MS = 500;

  const chars = new Uint8Array(COLS * ROWS).fill(0x20);
  const attrs = new Uint8Array(COLS * ROWS).fill(0x07);
  let cursor = -1;            // cell index of the cursor, -1 when hidden
  let blinkOn = true;
  let hasBlinking = false;

  const canvas = document.getElementById("canvas");
  const screenBox = document.getElementById("screen");
  const statusEl = document.getElementById("status");
  const noticeEl = document.getElementById("notice");
  const hintEl = document.getElementById("focus-hint");
  const mirror = document.getElementById("mirror");
  const bellButton = document.getElementById("bell");
  const keybar = document.getElementById("keybar");
  const typing = document.getElementById("typing");

  // The page at one pixel per font pixel; the visible canvas is a whole multiple of it.
  const page = document.createElement("canvas");
  page.width = COLS * CW;
  page.height = ROWS * CH;
  const pctx = page.getContext("2d");
  const tinted = [];  // the atlas in each of the sixteen colours
  let atlasReady = false;

  function loadAtlas() {
    const img = new Image();
    img.onload = () => {
      // White on black becomes a mask: opaque where the glyph has a pixel.
      const mask = document.createElement("canvas");
      mask.width = img.width;
      mask.height = img.height;
      const mctx = mask.getContext("2d");
      mctx.drawImage(img, 0, 0);
      const data = mctx.getImageData(0, 0, img.width, img.height);
      for (let i = 0; i < data.data.length; i += 4) {
        data.data[i + 3] = data.data[i];
        data.data[i] = data.data[i + 1] = data.data[i + 2] = 255;
      }
      mctx.putImageData(data, 0, 0);
      for (const colour of VELMORA_CODEPAGE.palette) {
        const c = document.createElement("canvas");
        c.width = img.width;
        c.height = img.height;
        const cctx = c.getContext("2d");
        cctx.drawImage(mask, 0, 0);
        cctx.globalCompositeOperation = "source-in";
        cctx.fillStyle = colour;
        cctx.fillRect(0, 0, c.width, c.height);
        tinted.push(c);
      }
      atlasReady = true;
      redrawAll();
    };
    img.src = "glyphs.png";
  }

  function drawCell(i) {
    const x = (i % COLS) * CW, y = Math.floor(i / COLS) * CH;
    const a = attrs[i], ch = chars[i];
    const fg = a & 15, bg = (a >> 4) & 7, blink = (a & 0x80) !== 0;
    pctx.fillStyle = VELMORA_CODEPAGE.palette[bg];
    pctx.fillRect(x, y, CW, CH);
    if (atlasReady && (!blink || blinkOn))
      pctx.drawImage(tinted[fg], (ch % 16) * CW, Math.floor(ch / 16) * CH, CW, CH, x, y, CW, CH);
    if (i === cursor && blinkOn) {
      pctx.fillStyle = VELMORA_CODEPAGE.palette[fg];
      pctx.fillRect(x, y + CH - 3, CW, 2);
    }
  }

  function redrawAll() {
    hasBlinking = false;
    for (let i = 0; i < COLS * ROWS; i++) {
      if (attrs[i] & 0x80) hasBlinking = true;
      drawCell(i);
    }
    show();
  }

  // The visible canvas, in device pixels: the largest whole scale that fits
  // when it fills most of the room (pixels stay sharp and colours pure);
  // otherwise the exact fit, drawn at the next whole scale up and smoothly
  // reduced from there, so that the letters stay readable at any size. On a
  // screen of fine pixels (a phone, a tablet) the smoothing cannot be seen,
  // so the exact fit is taken sooner.
  const WHOLE_ENOUGH = 0.75, WHOLE_ENOUGH_FINE = 0.9;
  const upscaled = document.createElement("canvas");
  let scale = 1, smooth = false, pendingShow = false;
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = screenBox.clientWidth * dpr, h = screenBox.clientHeight * dpr;
    if (w <= 0 || h <= 0) return;
    const fits = Math.min(w / page.width, h / page.height);
    const whole = Math.floor(fits);
    smooth = !(whole >= 1 && whole / fits >= (dpr >= 2 ? WHOLE_ENOUGH_FINE : WHOLE_ENOUGH));
    scale = smooth ? fits : whole;
    canvas.width = Math.max(1, Math.floor(page.width * scale));
    canvas.height = Math.max(1, Math.floor(page.height * scale));
    canvas.style.width = canvas.width / dpr + "px";
    canvas.style.height = canvas.height / dpr + "px";
    canvas.dataset.scale = smooth ? "fractional" : "whole";
    if (smooth) {
      const k = Math.max(1, Math.ceil(scale));
      upscaled.width = page.width * k;
      upscaled.height = page.height * k;
    }
    show();
  }
  function show() {
    if (pendingShow) return;
    pendingShow = true;
    requestAnimationFrame(() => {
      pendingShow = false;
      const ctx = canvas.getContext("2d");
      if (smooth) {
        const uctx = upscaled.getContext("2d");
        uctx.imageSmoothingEnabled = false;
        uctx.drawImage(page, 0, 0, upscaled.width, upscaled.height);
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = "high";
        ctx.drawImage(upscaled, 0, 0, canvas.width, canvas.height);
      } else {
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(page, 0, 0, canvas.width, canvas.height);
      }
    });
  }

  // The text copy for screen readers: the whole screen in plain letters, and
  // what changed on it said politely once the screen has settled (a menu's
  // highlighted item too), never the same words twice in a row.
  const announceEl = document.getElementById("announce");
  const ANNOUNCE_MS = 400;
  let shownLines = [], spokenLines = [], spokenBar = "", lastAnnounced = "", announceTimer = 0;
  function screenLines() {
    const lines = [];
    for (let r = 0; r < ROWS; r++) {
      let s = "";
      for (let c = 0; c < COLS; c++) s += String.fromCodePoint(VELMORA_CODEPAGE.unicode[chars[r * COLS + c]]);
      lines.push(VELMORA_TEXT.plainLine(s));
    }
    return lines;
  }
  function updateMirror() {
    shownLines = screenLines();
    mirror.textContent = shownLines.join("\n");
    clearTimeout(announceTimer);
    announceTimer = setTimeout(announce, ANNOUNCE_MS);
  }
  function announce() {
    const lines = shownLines.map(VELMORA_TEXT.spoken);
    const said = lines.filter((l, r) => l && l !== spokenLines[r]);
    const bar = findBar();
    const barText = bar ? VELMORA_TEXT.spoken(barLine(bar)) : "";
    if (barText && barText !== spokenBar && !said.includes(barText)) said.push("Выбрано: " + barText);
    spokenLines = lines;
    spokenBar = barText;
    const text = said.join("\n");
    if (!text || text === lastAnnounced) return;
    lastAnnounced = text;
    announceEl.textContent = text;
  }
  function barLine(bar) {
    let s = "";
    for (let c = bar.first; c <= bar.last; c++)
      s += String.fromCodePoint(VELMORA_CODEPAGE.unicode[chars[bar.row * COLS + c]]);
    return VELMORA_TEXT.plainLine(s);
  }

  // The highlight bar of a menu: the one run of cells on a row whose
  // background no other cell of the screen has. Null when there is none
  // (or more than one such run: no menu is certain).
  function findBar() {
    const runs = new Map();  // background -> [runs], but for whole rows (the help line)
    for (let r = 0; r < ROWS; r++) {
      let c = 0;
      while (c < COLS) {
        const bg = (attrs[r * COLS + c] >> 4) & 7;
        let e = c;
        while (e + 1 < COLS && ((attrs[r * COLS + e + 1] >> 4) & 7) === bg) e++;
        if (e - c + 1 < COLS - 2) {
          if (!runs.has(bg)) runs.set(bg, []);
          runs.get(bg).push({ row: r, first: c, last: e });
        }
        c = e + 1;
      }
    }
    let bar = null;
    for (const list of runs.values()) {
      if (list.length !== 1) continue;
      const run = list[0];
      const len = run.last - run.first + 1;
      if (len < 2 || len > 60) continue;
      if (bar) return null;
      bar = run;
    }
    return bar;
  }

  // A Page body: the cursor, then runs of (first cell, count, count x (char, attr)).
  function applyPage(b) {
    if (b.length < 2) return false;
    const oldCursor = cursor;
    cursor = b[0] ? (b[0] - 1) * COLS + (b[1] - 1) : -1;
    let at = 2;
    while (at + 4 <= b.length) {
      const first = b[at] | (b[at + 1] << 8), count = b[at + 2] | (b[at + 3] << 8);
      at += 4;
      if (first + count > COLS * ROWS || at + 2 * count > b.length) return false;
      for (let k = 0; k < count; k++) {
        const i = first + k;
        chars[i] = b[at + 2 * k];
        attrs[i] = b[at + 2 * k + 1];
        if (attrs[i] & 0x80) hasBlinking = true;
        drawCell(i);
      }
      at += 2 * count;
    }
    if (oldCursor >= 0 && oldCursor !== cursor) drawCell(oldCursor);
    if (cursor >= 0) drawCell(cursor);
    updateMirror();
    show();
    fieldChanged();
    for (const waiter of pageWaiters.splice(0)) waiter();
    return true;
  }
  // Who waits for the next page (a tap moving the bar, key by key).
  const pageWaiters = [];

  // Blinking characters and the cursor share one beat.
  setInterval(() => {
    blinkOn = !blinkOn;
    if (hasBlinking) {
      hasBlinking = false;
      for (let i = 0; i < COLS * ROWS; i++)
        if (attrs[i] & 0x80) { hasBlinking = true; drawCell(i); }
    }
    if (cursor >= 0) drawCell(cursor);
    show();
  }, BLINK_MS);

  // The bell: a short tone, unless switched off (kept across visits).
  let bellOn = localStorage.getItem("velmora-bell") !== "off";
  let audio = null;
  function showBellButton() {
    bellButton.setAttribute("aria-pressed", bellOn ? "true" : "false");
    bellButton.textContent = bellOn ? "Звук: вкл · Sound: on" : "Звук: выкл · Sound: off";
  }
  bellButton.addEventListener("click", () => {
    bellOn = !bellOn;
    localStorage.setItem("velmora-bell", bellOn ? "on" : "off");
    showBellButton();
    screenBox.focus();
  });
  function ring() {
    if (!bellOn) return;
    try {
      audio = audio || new AudioContext();
      const osc = audio.createOscillator(), gain = audio.createGain();
      osc.frequency.value = 880;
      gain.gain.value = 0.1;
      osc.connect(gain).connect(audio.destination);
      osc.start();
      osc.stop(audio.currentTime + 0.12);
    } catch (e) { /* no sound here */ }
  }

  // Fullscreen shows the screen alone (and the key bar on a touch screen).
  // Esc stays the game's key there where the browser lets the page keep it:
  // holding Esc leaves fullscreen.
  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(["Escape"]).catch(() => {});
    }).catch(() => {});
    screenBox.focus();
  });

  // A status line that says the same again is left alone, so that it is not
  // announced twice.
  function setStatus(state, text) {
    statusEl.dataset.state = state;
    if (statusEl.textContent !== text) statusEl.textContent = text;
  }
  function setNotice(text) {
    if (noticeEl.textContent !== text) noticeEl.textContent = text;
  }

  // The connection: one WebSocket to /play, opened again after a drop until
  // the game has ended.
  let socket = null, ended = false, retryMs = 1000, serverStopped = false;
  function connect() {
    const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/play";
    socket = new WebSocket(url);
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      retryMs = 1000;
      serverStopped = false;
      setStatus("connected", "Соединено · Connected");
    };
    socket.onmessage = (ev) => receive(new Uint8Array(ev.data));
    socket.onclose = (ev) => {
      socket = null;
      if (ended) return;
      if (ev.code === CLOSE.takenOver) {
        ended = true;
        setStatus("taken", "Игра открыта в другой вкладке · The game was opened in another tab");
        elsewhere.hidden = false;
        playHere.focus();
        return;
      }
      if (ev.code === CLOSE.refused) {
        ended = true;
        setStatus("ended", "Сервер отказал: " + ev.reason + " · The server refused: " + ev.reason);
        return;
      }
      if (!serverStopped)
        setStatus("reconnecting", "Нет связи с сервером — страница подключится сама · " +
                                  "No connection to the server; the page reconnects by itself");
      // In a class a session that has ended sends the student to the login page.
      if (who) checkLogin();
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 5000);
    };
  }

  // Taking the game back from the other page: it is this page's again.
  const elsewhere = document.getElementById("elsewhere");
  const playHere = document.getElementById("play-here");
  playHere.addEventListener("click", () => {
    elsewhere.hidden = true;
    setNotice("");
    ended = false;
    setStatus("connecting", "Соединение… · Connecting…");
    connect();
    screenBox.focus();
  });

  // Served by a class (the server marks the body), the page says who is
  // logged in and offers the logout; the game on its own has no accounts.
  let who = null;
  async function checkLogin() {
    if (document.body.dataset.class !== "yes") return;
    try {
      const res = await fetch("/api/me", { credentials: "same-origin", cache: "no-store" });
      if (res.status === 401 && who) location.assign("/login.html");
      if (!res.ok) return;
      who = (await res.json()).name;
      const whoEl = document.getElementById("who");
      whoEl.textContent = who;
      whoEl.hidden = false;
      document.getElementById("logout").hidden = false;
    } catch (e) { /* the server is away: the status line says so */ }
  }
  document.getElementById("logout").addEventListener("click", async () => {
    ended = true;
    if (socket) socket.close();
    try {
      await fetch("/api/logout", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}",
                                   credentials: "same-origin" });
    } finally {
      location.assign("/login.html");
    }
  });

  function receive(b) {
    let at = 0;
    while (at + HEADER <= b.length) {
      const kind = b[at], len = b[at + 1] | (b[at + 2] << 8);
      if (at + HEADER + len > b.length) break;
      const body = b.subarray(at + HEADER, at + HEADER + len);
      at += HEADER + len;
      if (kind === KIND.page) applyPage(body);
      else if (kind === KIND.bell) ring();
      else if (kind === KIND.notice) setNotice(new TextDecoder().decode(body));
      else if (kind === KIND.end || kind === KIND.gameOver) gameEnded(kind, body);
    }
  }

  // A game hung up (SIGHUP) or stopped (SIGTERM) while its page is open was
  // stopped by the server, which saved it first: the page waits for the
  // server to come back and connects again by itself.
  const SIGHUP = VELMORA_PROTOCOL.signal.hangUp, SIGTERM = VELMORA_PROTOCOL.signal.terminate;
  function gameEnded(kind, body) {
    if (ended && kind === KIND.gameOver && body[0] === HOW.exited) return;
    if (kind === KIND.gameOver && body[0] === HOW.signalled && (body[1] === SIGHUP || body[1] === SIGTERM)) {
      serverStopped = true;
      setStatus("reconnecting", "Сервер остановлен, игра сохранена — страница подключится сама · " +
                                "The server stopped, the game is saved; the page reconnects by itself");
      return;
    }
    ended = true;
    if (kind === KIND.gameOver && body[0] === HOW.signalled)
      setStatus("ended", "Игра прервана. Обновите страницу, чтобы продолжить · " +
                         "The game was stopped (signal " + body[1] + "); reload the page to go on");
    else
      setStatus("ended", "Игра окончена. Обновите страницу, чтобы начать снова · " +
                         "The game has ended; reload the page to start again");
  }

  function sendKey(key) {
    if (key && socket && socket.readyState === WebSocket.OPEN && !ended)
      socket.send(new Uint8Array([KIND.keys, 2, 0, key[0], key[1]]));
  }

  // Keys go to the game only while its screen has the focus.
  screenBox.addEventListener("keydown", (e) => {
    const key = VELMORA_KEYS.forEvent(e);
    if (!key) return;
    e.preventDefault();
    sendKey(key);
  });
  function showFocus() {
    hintEl.textContent = document.activeElement === screenBox || document.activeElement === typing ||
                         !keybar.hidden ? ""
      : "Щелкните по экрану, чтобы играть · Click the screen to play";
  }
  screenBox.addEventListener("focus", showFocus);
  screenBox.addEventListener("blur", showFocus);
  screenBox.addEventListener("mousedown", () => screenBox.focus());

  // The key bar: shown by itself on a device with no keyboard (a touch screen
  // without a fine pointer), or on request (kept across visits). Its buttons
  // do not take the focus, so the device's keyboard stays open under them.
  const keysToggle = document.getElementById("keys-toggle");
  const touchOnly = window.matchMedia("(hover: none) and (pointer: coarse)");
  function showKeybar() {
    const kept = localStorage.getItem("velmora-keybar");
    const on = kept ? kept === "on" : touchOnly.matches;
    keybar.hidden = !on;
    keysToggle.setAttribute("aria-pressed", on ? "true" : "false");
    showFocus();
    fit();
  }
  keysToggle.addEventListener("click", () => {
    localStorage.setItem("velmora-keybar", keybar.hidden ? "on" : "off");
    showKeybar();
  });
  for (const b of keybar.querySelectorAll("button")) b.addEventListener("mousedown", (e) => e.preventDefault());
  keybar.addEventListener("click", (e) => {
    const b = e.target.closest("button[data-key]");
    if (b) sendKey(VELMORA_KEYS.forName(b.dataset.key));
  });

  // Digits and letters come from the device's own keyboard through a hidden
  // field, which asks for the keyboard the game's field wants: digits for an
  // amount, letters for the player's name (the one text field). The field
  // keeps one blank, so that a Backspace on it is seen.
  const KEEP = " ";
  typing.value = KEEP;
  let fieldOpen = false;
  function wantedInputMode() {
    return mirror.textContent.includes("Введите полное имя") ? "text" : "numeric";
  }
  function openTyping() {
    typing.inputMode = fieldOpen ? wantedInputMode() : "text";
    typing.focus({ preventScroll: true });
  }
  document.getElementById("type-button").addEventListener("click", openTyping);
  // A field opened or closed on the screen: the cursor shows in a field (a
  // menu leaves it in the bottom right corner).
  function fieldChanged() {
    const open = cursor >= 0 && cursor !== COLS * ROWS - 1;
    if (open === fieldOpen) return;
    fieldOpen = open;
    if (open) {
      typing.inputMode = wantedInputMode();
      if (!keybar.hidden) typing.focus({ preventScroll: true });
    } else if (document.activeElement === typing) {
      typing.blur();
      screenBox.focus({ preventScroll: true });
    }
  }
  typing.addEventListener("keydown", (e) => {
    // Keys without a character (Enter, arrows, Esc) as on the screen; the
    // characters arrive as input below.
    if (e.isComposing || e.key.length === 1 || e.key === "Unidentified" || e.key === "Process") return;
    const key = VELMORA_KEYS.forEvent(e);
    if (!key) return;
    e.preventDefault();
    sendKey(key);
  });
  typing.addEventListener("input", (e) => {
    if (e.isComposing) return;
    takeTyped(e.inputType);
  });
  typing.addEventListener("compositionend", () => takeTyped("insertText"));
  function takeTyped(inputType) {
    const v = typing.value;
    if (inputType && inputType.startsWith("delete") && v.length < KEEP.length)
      sendKey(VELMORA_KEYS.forName("Backspace"));
    else if (inputType === "insertLineBreak")
      sendKey(VELMORA_KEYS.forName("Enter"));
    else
      for (const ch of v.startsWith(KEEP) ? v.slice(KEEP.length) : v) sendKey(VELMORA_KEYS.forChar(ch));
    typing.value = KEEP;
  }

  // A tap on the screen: in a field it opens the device's keyboard; on a menu
  // item it moves the bar there key by key (the keys a player would press),
  // and a tap on the item under the bar chooses it.
  let moving = false;
  canvas.addEventListener("click", async (e) => {
    if (keybar.hidden && !touchOnly.matches) return;
    if (fieldOpen) { openTyping(); return; }
    const box = canvas.getBoundingClientRect();
    const col = Math.floor((e.clientX - box.left) / box.width * COLS);
    const row = Math.floor((e.clientY - box.top) / box.height * ROWS);
    if (row < 0 || row >= ROWS || col < 0 || col >= COLS || moving) return;
    const start = findBar();
    if (!start) return;
    if (start.row === row && col >= start.first && col <= start.last) {
      sendKey(VELMORA_KEYS.forName("Enter"));
      return;
    }
    if (chars[row * COLS + col] === 0x20 && chars[row * COLS + Math.min(col + 1, COLS - 1)] === 0x20) return;
    moving = true;
    try {
      // Sideways first, into the item's column (menus with columns), then up
      // or down to its row; it stops where a key no longer brings the bar
      // nearer (an item that cannot be chosen, or no item at all).
      const press = async (name) => {
        const moved = new Promise((resolve) => { pageWaiters.push(resolve); setTimeout(resolve, 600); });
        sendKey(VELMORA_KEYS.forName(name));
        await moved;
        return findBar();
      };
      const inColumn = (b) => col >= b.first - 1 && col <= b.last + 1;
      let bar = start;
      for (let step = 0; bar && step < 4 && !inColumn(bar); step++) {
        const next = await press(col < bar.first ? "ArrowLeft" : "ArrowRight");
        if (!next || next.first === bar.first) break;
        bar = next;
      }
      for (let step = 0; bar && step < ROWS && bar.row !== row; step++) {
        const wasAbove = bar.row < row;
        const next = await press(wasAbove ? "ArrowDown" : "ArrowUp");
        if (!next || next.row === bar.row || (next.row < row) !== wasAbove) break;
        bar = next;
      }
    } finally {
      moving = false;
    }
  });

  // The key help.
  const help = document.getElementById("help");
  document.getElementById("help-open").addEventListener("click", () => help.showModal());
  document.getElementById("help-close").addEventListener("click", () => help.close());
  help.addEventListener("close", () => screenBox.focus());

  // Any change of the room the screen has redraws it: the window, a rotation,
  // the key bar, fullscreen.
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  document.addEventListener("fullscreenchange", fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(screenBox);
  touchOnly.addEventListener("change", showKeybar);
  showKeybar();
  showBellButton();
  loadAtlas();
  redrawAll();
  updateMirror();
  fit();
  screenBox.focus();
  showFocus();
  connect();
  checkLogin();
})();
