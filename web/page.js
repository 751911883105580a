// The game's screen in the browser: keeps a copy of the 80 x 25 cells that the
// server's messages change, draws them on a canvas from the glyph atlas, and
// sends the keys typed while the screen has the focus. Messages are those of
// the game's stream protocol (see the README): a kind byte, a 16-bit
// little-endian length, the body.
"use strict";

(() => {
  const COLS = 80, ROWS = 25;
  const CW = VELMORA_CODEPAGE.cellWidth, CH = VELMORA_CODEPAGE.cellHeight;
  const KIND = { page: 0x01, bell: 0x02, ready: 0x03, end: 0x04, notice: 0x10, gameOver: 0x11,
                 keys: 0x81 };
  const BLINK_MS = 500;
  // WebSocket close codes the server uses when the page should not come back.
  const CLOSE_TAKEN_OVER = 4001, CLOSE_REFUSED = 4003;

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

  // The visible canvas: the largest whole scale that fits, in device pixels.
  let scale = 1, pendingShow = false;
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = screenBox.clientWidth * dpr, h = screenBox.clientHeight * dpr;
    scale = Math.max(1, Math.floor(Math.min(w / page.width, h / page.height)));
    canvas.width = page.width * scale;
    canvas.height = page.height * scale;
    canvas.style.width = canvas.width / dpr + "px";
    canvas.style.height = canvas.height / dpr + "px";
    show();
  }
  function show() {
    if (pendingShow) return;
    pendingShow = true;
    requestAnimationFrame(() => {
      pendingShow = false;
      const ctx = canvas.getContext("2d");
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(page, 0, 0, canvas.width, canvas.height);
    });
  }

  function updateMirror() {
    const lines = [];
    for (let r = 0; r < ROWS; r++) {
      let s = "";
      for (let c = 0; c < COLS; c++) s += String.fromCodePoint(VELMORA_CODEPAGE.unicode[chars[r * COLS + c]]);
      lines.push(s);
    }
    mirror.textContent = lines.join("\n");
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
    return true;
  }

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

  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
    screenBox.focus();
  });

  function setStatus(state, text) {
    statusEl.dataset.state = state;
    statusEl.textContent = text;
  }

  // The connection: one WebSocket to /play, opened again after a drop until
  // the game has ended.
  let socket = null, ended = false, retryMs = 1000;
  function connect() {
    const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/play";
    socket = new WebSocket(url);
    socket.binaryType = "arraybuffer";
    socket.onopen = () => { retryMs = 1000; setStatus("connected", "Соединено · Connected"); };
    socket.onmessage = (ev) => receive(new Uint8Array(ev.data));
    socket.onclose = (ev) => {
      socket = null;
      if (ended) return;
      if (ev.code === CLOSE_TAKEN_OVER) {
        ended = true;
        setStatus("taken", "Игра открыта в другой вкладке · The game was opened in another tab");
        elsewhere.hidden = false;
        playHere.focus();
        return;
      }
      if (ev.code === CLOSE_REFUSED) {
        ended = true;
        setStatus("ended", "Сервер отказал: " + ev.reason + " · The server refused: " + ev.reason);
        return;
      }
      setStatus("reconnecting", "Связь прервана, восстанавливаю… · Connection lost, reconnecting…");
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
    noticeEl.textContent = "";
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
    while (at + 3 <= b.length) {
      const kind = b[at], len = b[at + 1] | (b[at + 2] << 8);
      if (at + 3 + len > b.length) break;
      const body = b.subarray(at + 3, at + 3 + len);
      at += 3 + len;
      if (kind === KIND.page) applyPage(body);
      else if (kind === KIND.bell) ring();
      else if (kind === KIND.notice) noticeEl.textContent = new TextDecoder().decode(body);
      else if (kind === KIND.end || kind === KIND.gameOver) gameEnded(kind, body);
    }
  }

  function gameEnded(kind, body) {
    if (ended && kind === KIND.gameOver && body[0] === 0) return;
    ended = true;
    if (kind === KIND.gameOver && body[0] === 1)
      setStatus("ended", "Игра прервана (сигнал " + body[1] + "). Обновите страницу, чтобы начать снова · " +
                         "The game was stopped (signal " + body[1] + "); reload the page to start again");
    else
      setStatus("ended", "Игра окончена. Обновите страницу, чтобы начать снова · " +
                         "The game has ended; reload the page to start again");
  }

  // Keys go to the game only while its screen has the focus.
  screenBox.addEventListener("keydown", (e) => {
    const key = VELMORA_KEYS.forEvent(e);
    if (!key) return;
    e.preventDefault();
    if (socket && socket.readyState === WebSocket.OPEN && !ended)
      socket.send(new Uint8Array([KIND.keys, 2, 0, key[0], key[1]]));
  });
  function showFocus() {
    hintEl.textContent = document.activeElement === screenBox ? ""
      : "Щелкните по экрану, чтобы играть · Click the screen to play";
  }
  screenBox.addEventListener("focus", showFocus);
  screenBox.addEventListener("blur", showFocus);
  screenBox.addEventListener("mousedown", () => screenBox.focus());

  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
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
