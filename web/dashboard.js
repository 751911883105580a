// The instructor's dashboard: the class table polled from the server every
// few seconds and sorted by the column chosen (kept across refreshes and
// visits), a student's course report in a frame, the pace, the message to
// the class and the exports.
"use strict";

(() => {
  const POLL_MS = 4000;
  const SORT_KEY = "velmora-dashboard-sort";
  const $ = (id) => document.getElementById(id);

  const money = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });
  const percent = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  const score = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const has = (v) => v !== undefined && v !== null;

  // What a student is doing now, as text and as a rank for sorting.
  function activity(s) {
    if (s.playing === "page") return [3, "играет · playing", "playing"];
    if (s.playing === "running") return [2, "игра открыта · game open", "open"];
    if (!s.loggedIn) return [0, "еще не входил · not logged in yet", "new"];
    return [1, "—", "idle"];
  }
  function monthText(s) {
    if (!has(s.monthsPlayed)) return "—";
    const when = has(s.monthOfYear) ? String(s.monthOfYear).padStart(2, "0") + "." + s.year : "";
    return String(s.monthsPlayed) + (when ? " (" + when + ")" : "");
  }
  const moneyText = (v) => has(v) ? money.format(v) : "—";
  const lastText = (v) => v ? v.slice(0, 16).replace("T", " ") : "—";

  // The columns: heading, the value sorted by, what is shown, and a class for the cell.
  const COLUMNS = [
    { key: "name", head: ["Ученик", "Student"], value: (s) => s.name.toLocaleLowerCase("ru"), text: (s) => s.name, cls: "name" },
    { key: "now", head: ["Сейчас", "Now"], value: (s) => activity(s)[0], text: (s) => activity(s)[1], cls: "now" },
    { key: "month", head: ["Месяц", "Month"], value: (s) => s.monthsPlayed, text: monthText, cls: "num" },
    { key: "revenue", head: ["Выручка, $", "Revenue"], value: (s) => s.revenue, text: (s) => moneyText(s.revenue), cls: "num" },
    { key: "profit", head: ["Прибыль, $", "Profit"], value: (s) => s.profit, text: (s) => moneyText(s.profit), cls: "num" },
    { key: "cash", head: ["Деньги, $", "Cash"], value: (s) => s.cash, text: (s) => moneyText(s.cash), cls: "num" },
    { key: "share", head: ["Доля, %", "Share"], value: (s) => s.share,
      text: (s) => has(s.share) ? percent.format(s.share) : "—", cls: "num" },
    { key: "score", head: ["Оценка", "Score"], value: (s) => s.score,
      text: (s) => has(s.score) ? score.format(s.score) : "—", cls: "num" },
    { key: "status", head: ["Курс", "Course"], value: (s) => s.statusRu || "",
      text: (s) => s.statusRu || "—", title: (s) => s.status || "", cls: "status" },
    { key: "last", head: ["Последняя игра", "Last played"], value: (s) => s.lastPlayed || "", text: (s) => lastText(s.lastPlayed), cls: "when" },
  ];

  let sort = { key: "name", up: true };
  try {
    const kept = JSON.parse(localStorage.getItem(SORT_KEY));
    if (kept && COLUMNS.some((c) => c.key === kept.key)) sort = { key: kept.key, up: !!kept.up };
  } catch (e) { /* no sort kept */ }

  let students = [];
  let openId = null;

  // By a figure of the course, courses played to their end rank above the
  // rest and bankrupt ones last (as in the exports), then by the figure.
  const FIGURES = new Set(["revenue", "profit", "cash", "share", "score"]);
  const tier = (s) => s.status === "over" ? 0 : s.status === "bankrupt" ? 2 : 1;

  function compare(a, b) {
    const col = COLUMNS.find((c) => c.key === sort.key);
    const va = col.value(a), vb = col.value(b);
    // Students without a figure go last whichever way the column is sorted.
    if (!has(va) || !has(vb)) return has(va) ? -1 : has(vb) ? 1 : a.id - b.id;
    if (FIGURES.has(col.key) && tier(a) !== tier(b)) return sort.up ? tier(b) - tier(a) : tier(a) - tier(b);
    const order = typeof va === "string" ? va.localeCompare(vb, "ru") : va - vb;
    return (sort.up ? order : -order) || a.id - b.id;
  }

  function drawHeads() {
    const row = $("heads");
    row.textContent = "";
    for (const col of COLUMNS) {
      const th = document.createElement("th");
      th.scope = "col";
      th.className = col.cls;
      th.setAttribute("aria-sort", col.key !== sort.key ? "none" : sort.up ? "ascending" : "descending");
      const b = document.createElement("button");
      b.type = "button";
      b.dataset.sort = col.key;
      // Russian first, the English below it in smaller type: narrow columns.
      b.append(col.head[0] + (col.key === sort.key ? (sort.up ? " ▲" : " ▼") : ""));
      const en = document.createElement("span");
      en.className = "en";
      en.lang = "en";
      en.textContent = col.head[1];
      b.append(en);
      b.addEventListener("click", () => {
        // A new column starts with the order that reads best: names A-Z, figures highest first.
        sort = sort.key === col.key ? { key: col.key, up: !sort.up } : { key: col.key, up: col.key === "name" };
        localStorage.setItem(SORT_KEY, JSON.stringify(sort));
        drawHeads();
        drawRows();
        row.querySelector('[data-sort="' + col.key + '"]').focus();
      });
      th.appendChild(b);
      row.appendChild(th);
    }
  }

  function drawRows() {
    const body = $("rows");
    const focused = document.activeElement && body.contains(document.activeElement)
      ? document.activeElement.closest("tr").dataset.id : null;
    body.textContent = "";
    for (const s of [...students].sort(compare)) {
      const tr = document.createElement("tr");
      tr.dataset.id = s.id;
      tr.dataset.activity = activity(s)[2];
      tr.tabIndex = 0;
      if (String(s.id) === String(openId)) tr.classList.add("open");
      for (const col of COLUMNS) {
        const td = document.createElement(col.key === "name" ? "th" : "td");
        if (col.key === "name") td.scope = "row";
        td.className = col.cls;
        td.dataset.label = col.head.join(" · ");  // the heading over the figure on a phone's card
        td.textContent = col.text(s);
        if (col.title) td.title = col.title(s);
        tr.appendChild(td);
      }
      tr.addEventListener("click", () => openReport(s));
      tr.addEventListener("keydown", (e) => {
        if (e.key === "Enter" || e.key === " ") { e.preventDefault(); openReport(s); }
      });
      body.appendChild(tr);
    }
    if (focused) {
      const again = body.querySelector('tr[data-id="' + focused + '"]');
      if (again) again.focus();
    }
    $("empty").hidden = students.length > 0;
  }

  function openReport(s) {
    openId = s.id;
    const url = "/instructor/report?student=" + encodeURIComponent(s.id);
    $("report").hidden = false;
    $("report-title").textContent = "Отчет о курсе · Course report: " + s.name;
    $("report-open").href = url;
    const none = !has(s.monthsPlayed);
    $("report-none").hidden = !none;
    $("report-frame").hidden = none;
    if (!none) $("report-frame").src = url;
    $("decisions").hidden = none;
    if (!none) showDecisions(s.id);
    drawRows();
    $("report").scrollIntoView({ behavior: "smooth", block: "start" });
  }
  // The student's decision history: each month with what changed in it.
  async function showDecisions(id) {
    const list = $("decisions-list");
    list.textContent = "";
    $("decisions-none").hidden = true;
    try {
      const res = await api("/api/instructor/decisions?student=" + encodeURIComponent(id));
      if (!res.ok || String(openId) !== String(id)) return;
      const data = await res.json();
      for (const m of data.months || []) {
        const li = document.createElement("li");
        li.dataset.month = m.month;
        const when = document.createElement("span");
        when.className = "when";
        when.textContent = m.label;
        li.append(when, m.changes.map((c) => c.title + ": " + (c.from ? c.from + " → " : "") + c.to).join("; "));
        list.appendChild(li);
      }
      $("decisions-none").hidden = list.childElementCount > 0;
    } catch (e) { /* the report below still shows them */ }
  }

  $("report-close").addEventListener("click", () => {
    openId = null;
    $("report").hidden = true;
    $("report-frame").removeAttribute("src");
    drawRows();
  });

  function showPace(p) {
    const now = $("pace-now");
    if (!p) now.textContent = "Сейчас: без ограничения · Now: no limit";
    else if (p.error) now.textContent = "Файл темпа не читается · The pace file cannot be read: " + p.error;
    else now.textContent = "Сейчас: до месяца " + p.months + (p.until ? ", до " + p.until.replace("T", " ") : "") +
                           " · Now: up to month " + p.months + (p.until ? ", until " + p.until.replace("T", " ") : "");
  }
  function showMessage(text) {
    $("message-now").textContent = text ? "Сейчас · Now: «" + text + "»" : "Сообщения нет · No message";
  }

  // The score's weights and the gradebook's choice, filled in once (and after
  // each change) so that a refresh does not undo what is being typed.
  const SCORE_PARTS = ["profit", "share", "cash", "retained", "bankrupt"];
  let scoringShown = false;
  function showScoring(sc, again) {
    if (!sc || (scoringShown && !again)) return;
    scoringShown = true;
    for (const k of SCORE_PARTS) $("score-" + k).value = sc[k];
    $("score-pick").value = sc.pick;
  }

  function showSummary() {
    const playing = students.filter((s) => s.playing === "page").length;
    const open = students.filter((s) => s.playing === "running").length;
    $("summary").textContent = "Учеников: " + students.length + ", играют сейчас: " + playing +
      (open ? ", игра открыта без страницы: " + open : "") +
      " · Students: " + students.length + ", playing now: " + playing + (open ? ", open without a page: " + open : "");
  }

  async function api(url, options) {
    const res = await fetch(url, Object.assign({ credentials: "same-origin", cache: "no-store" }, options));
    if (res.status === 401) {
      // The session has ended: the login page.
      location.assign("/instructor");
      throw new Error("logged out");
    }
    return res;
  }
  async function post(url, data) {
    const res = await api(url, { method: "POST", headers: { "Content-Type": "application/json" },
                                 body: JSON.stringify(data) });
    const answer = await res.json().catch(() => ({}));
    if (!res.ok) throw new Error(answer.error || String(res.status));
    return answer;
  }

  let timer = null;
  async function poll() {
    clearTimeout(timer);
    try {
      const res = await api("/api/instructor/class");
      if (!res.ok) throw new Error(String(res.status));
      const data = await res.json();
      students = data.students || [];
      drawRows();
      showSummary();
      showPace(data.pace);
      showMessage(data.notice);
      showScoring(data.scoring);
      $("updated").dataset.state = "fresh";
      $("updated").textContent = "Обновлено · Updated " + new Date().toLocaleTimeString("ru-RU");
    } catch (e) {
      $("updated").dataset.state = "stale";
      $("updated").textContent = "Нет связи с сервером, повторяю… · The server cannot be reached, retrying…";
    }
    timer = setTimeout(poll, POLL_MS);
  }
  document.addEventListener("visibilitychange", () => { if (!document.hidden) poll(); });

  function said(id, text, bad) {
    $(id).textContent = text;
    $(id).dataset.bad = bad ? "yes" : "no";
  }

  $("pace").addEventListener("submit", async (e) => {
    e.preventDefault();
    const months = Number($("pace-months").value);
    if (!Number.isInteger(months) || months < 1 || months > 72)
      return said("pace-said", "Месяц: от 1 до 72 · The month: 1 to 72", true);
    const date = $("pace-date").value, time = $("pace-time").value;
    if (time && !date) return said("pace-said", "Время без даты · A time needs a date", true);
    try {
      const answer = await post("/api/instructor/pace", { months, until: date ? date + (time ? "T" + time : "") : "" });
      showPace(answer.pace);
      said("pace-said", "Темп установлен · The pace is set");
    } catch (err) {
      said("pace-said", err.message, true);
    }
  });
  $("pace-clear").addEventListener("click", async () => {
    try {
      const answer = await post("/api/instructor/pace", { months: null });
      showPace(answer.pace);
      said("pace-said", "Ограничение снято · The limit is cleared");
    } catch (err) {
      said("pace-said", err.message, true);
    }
  });

  async function sendMessage(text) {
    try {
      await post("/api/instructor/message", { text });
      showMessage(text);
      said("message-said", text ? "Отправлено · Sent" : "Сообщение убрано · The message is cleared");
    } catch (err) {
      said("message-said", err.message, true);
    }
  }
  $("message").addEventListener("submit", (e) => {
    e.preventDefault();
    const text = $("message-text").value.trim();
    if (!text) return said("message-said", "Введите текст · Enter a text", true);
    sendMessage(text);
  });
  $("message-clear").addEventListener("click", () => {
    $("message-text").value = "";
    sendMessage("");
  });

  $("score").addEventListener("submit", async (e) => {
    e.preventDefault();
    const data = { pick: $("score-pick").value };
    for (const k of SCORE_PARTS) {
      const v = Number($("score-" + k).value);
      if ($("score-" + k).value === "" || !Number.isFinite(v))
        return said("score-said", "Веса — числа · The weights are numbers", true);
      data[k] = v;
    }
    try {
      const answer = await post("/api/instructor/score", data);
      showScoring(answer.scoring, true);
      said("score-said", "Оценка установлена · The score is set");
      poll();
    } catch (err) {
      said("score-said", err.message, true);
    }
  });

  // Exports are fetched first, so that a failure (a full disk) is said here
  // instead of leaving a file of error text in the downloads.
  for (const b of document.querySelectorAll("[data-export]")) {
    b.addEventListener("click", async () => {
      b.disabled = true;
      said("export-said", "Готовлю… · Preparing…");
      try {
        const res = await api(b.dataset.export);
        if (!res.ok) {
          const answer = await res.json().catch(() => ({}));
          throw new Error(answer.error || String(res.status));
        }
        const url = URL.createObjectURL(await res.blob());
        const a = document.createElement("a");
        a.href = url;
        a.download = b.dataset.file;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        said("export-said", "Готово: " + b.dataset.file + " · Done");
      } catch (err) {
        said("export-said", "Выгрузка не удалась · The export failed: " + err.message, true);
      } finally {
        b.disabled = false;
      }
    });
  }

  $("logout").addEventListener("click", async () => {
    try {
      await fetch("/api/logout", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}",
                                   credentials: "same-origin" });
    } finally {
      location.assign("/instructor");
    }
  });

  drawHeads();
  poll();
})();
