// The login forms: a student's (with the password, or the first time with the
// one-time code and a new password) and the instructor's. The server answers
// {ok, to} and sets the session cookie, or {error} with a text to show.
"use strict";

(() => {
  const form = document.getElementById("login");
  const errorEl = document.getElementById("error");
  const submit = document.getElementById("submit");
  const instructor = form.dataset.kind === "instructor";
  const MIN_PASSWORD = 8;
  const BUSY_TRIES = 5;

  const field = (id) => document.getElementById(id);

  function setMode(mode) {
    form.dataset.mode = mode;
    for (const label of form.querySelectorAll("label[data-for]")) {
      const shown = label.dataset.for === mode;
      label.hidden = !shown;
      for (const input of label.querySelectorAll("input")) input.disabled = !shown;
    }
    for (const [id, m] of [["with-password", "password"], ["with-code", "code"]]) {
      const b = field(id);
      if (b) b.setAttribute("aria-pressed", m === mode ? "true" : "false");
    }
    errorEl.textContent = "";
  }

  if (!instructor) {
    field("with-password").addEventListener("click", () => { setMode("password"); field("name").focus(); });
    field("with-code").addEventListener("click", () => { setMode("code"); field("name").focus(); });
    // A link from the instructor's hand-out may open the first-time form directly.
    setMode(location.hash === "#code" ? "code" : "password");
  }

  function fail(text, focus) {
    errorEl.textContent = text;
    if (focus) focus.focus();
  }

  // What to send, or null after saying what is missing.
  function body() {
    if (instructor) {
      const password = field("password").value;
      if (!password) return fail("Введите пароль · Enter the password", field("password"));
      return { password };
    }
    const name = field("name").value.trim();
    if (!name) return fail("Введите имя · Enter your name", field("name"));
    if (form.dataset.mode === "password") {
      const password = field("password").value;
      if (!password) return fail("Введите пароль · Enter your password", field("password"));
      return { name, password };
    }
    const code = field("code").value.trim();
    const newPassword = field("new-password").value;
    if (!code) return fail("Введите код доступа · Enter the access code", field("code"));
    if (newPassword.length < MIN_PASSWORD)
      return fail("Пароль: от 8 символов · The password needs at least 8 characters", field("new-password"));
    if (newPassword !== field("again").value)
      return fail("Пароли не совпадают · The two passwords differ", field("again"));
    return { name, code, newPassword };
  }

  form.addEventListener("submit", async (e) => {
    e.preventDefault();
    const data = body();
    if (!data) return;
    submit.disabled = true;
    errorEl.textContent = "";
    try {
      // A whole class logging in at once can find the server busy (503), and a
      // name being guessed at asks for a few seconds (429 with a short
      // Retry-After): asked again after that wait (or a short, random one), a few times.
      let res;
      for (let attempt = 1; ; attempt++) {
        res = await fetch(instructor ? "/api/instructor/login" : "/api/login", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify(data),
          credentials: "same-origin",
        });
        const after = Number(res.headers.get("Retry-After")) || 0;
        const busy = res.status === 503 || (res.status === 429 && after > 0 && after <= 10);
        if (!busy || attempt === BUSY_TRIES) break;
        errorEl.textContent = "Сервер занят, пробую еще раз… · The server is busy, trying again…";
        await new Promise((r) => setTimeout(r, (after || 1) * 1000 + Math.random() * 2000));
      }
      const answer = await res.json().catch(() => ({}));
      if (res.ok && answer.ok) {
        location.assign(answer.to || "/");
        return;
      }
      fail(answer.error || "Вход не удался (" + res.status + ") · The login failed");
    } catch (err) {
      fail("Нет связи с сервером · The server cannot be reached");
    } finally {
      submit.disabled = false;
    }
  });
})();
