#include "classroom/class_service.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "classroom/audit_log.h"
#include "classroom/hasher.h"
#include "classroom/secrets.h"
#include "data/pace.h"
#include "platform/files.h"
#include "records/html.h"
#include "records/report.h"
#include "records/teaching.h"
#include "records/xlsx/workbook.h"
#include "server/game_host.h"
#include "server/log.h"
#include "server/server.h"
#include "server/web_rules.h"

namespace classroom {

namespace http = boost::beast::http;
using json = nlohmann::json;
using server::Reply;
using server::Request;
using server::Respond;

namespace {

constexpr char kStudentCookie[] = "velmora_student";
constexpr char kInstructorCookie[] = "velmora_instructor";
constexpr int kStudentSessionSeconds = 12 * 3600;
constexpr int kInstructorSessionSeconds = 8 * 3600;
// Logins of one address being checked at once: more wait their turn with a
// refusal, so that one address cannot fill the queue of hashing and keep
// everyone else out.
constexpr int kChecksPerAddress = 3;
constexpr int kHashThreads = 2;
// Room for the checks of a score of addresses at once; the workers take them
// one address after another.
constexpr size_t kHashQueue = 64;
// The open games' sessions are checked, and a logout not yet written tried
// again, this often; the audit log's counts written every few ticks.
constexpr std::chrono::milliseconds kTick{400};
constexpr int kTicksPerAuditFlush = 5;
// Requests for the course records waiting for their worker (the dashboard's
// polls, exports, reports): an instructor's few at a time; more are refused.
constexpr size_t kRecordsQueue = 64;
// Exports waiting to be made: a workbook of a large class takes seconds and
// as much memory as the class's records; an instructor clicks a few times.
constexpr size_t kExportQueue = 4;
constexpr size_t kMinPassword = 8, kMaxSecret = 128, kMaxName = 160;
constexpr size_t kMaxNotice = 200;
constexpr size_t kMaxPageFile = 1 << 20;
constexpr size_t kMaxExport = 64 << 20;
// The course report is one page with its styles inline, no scripts.
constexpr char kReportPolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'self'; "
    "base-uri 'none'; form-action 'none'";

Reply Json(unsigned status, const json& body) {
  Reply r;
  r.status = status;
  r.contentType = "application/json; charset=utf-8";
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  return r;
}

Reply Error(unsigned status, const std::string& text) { return Json(status, {{"error", text}}); }

Reply Redirect(const std::string& to) {
  Reply r;
  r.status = 303;
  r.headers.push_back({"Location", to});
  return r;
}

// A cookie's value from the request's Cookie headers ("" when absent).
std::string CookieValue(const Request& req, std::string_view name) {
  for (auto it = req.find(http::field::cookie); it != req.end() && it->name() == http::field::cookie; ++it) {
    std::string_view all = it->value();
    while (!all.empty()) {
      size_t semi = all.find(';');
      std::string_view pair = all.substr(0, semi);
      all = semi == std::string_view::npos ? std::string_view{} : all.substr(semi + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
        return std::string(pair.substr(name.size() + 1));
    }
  }
  return {};
}

// A string member of a JSON object, or "" (and `ok` false when it is there but not a string).
std::string Member(const json& j, const char* key, size_t maxBytes, bool& ok) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (!it->is_string() || it->get_ref<const std::string&>().size() > maxBytes) {
    ok = false;
    return {};
  }
  return it->get<std::string>();
}


// Whom a request's cookies name, as read from the database.
struct Who {
  std::optional<Student> student;
  bool instructor = false;
  std::string error;  // the database could not be read
};

struct Tokens {
  std::string student, instructor;
};

Who Identify(Store& s, const Tokens& t) {
  Who w;
  const std::time_t now = std::time(nullptr);
  if (!t.student.empty()) {
    const auto id = s.SessionOwner(t.student, now);
    if (id && *id != kInstructor) w.student = s.StudentById(*id);
    if (!s.LastError().empty()) w.error = s.LastError();
  }
  if (!t.instructor.empty() && w.error.empty()) {
    const auto id = s.SessionOwner(t.instructor, now);
    w.instructor = id && *id == kInstructor;
    if (!s.LastError().empty()) w.error = s.LastError();
  }
  return w;
}

// What a reader found for a request: who asks, and what the route wanted read.
struct Seen {
  Who who;
  std::vector<Student> students;
  std::optional<Student> student;
  std::string notice;
  std::string score, gradebook;  // the instructor's score and which course the exports show
  Reply reply;
  std::string error;  // a read beyond the asker's failed
};

Reply Busy() {
  return Error(503, "Сервер занят, попробуйте через минуту · The server is busy; try again in a minute");
}

Reply Unreadable(const std::string& why) {
  server::Log("the class database could not be read", why);
  return Error(503, "База класса не читается, попробуйте еще раз · The class's database cannot be read; try again");
}

// One audit line written at once; one that cannot be is logged with what it was.
void WriteAudit(Store& s, const std::string& who, const std::string& address, const std::string& event, bool ok) {
  std::string error;
  if (!s.Audit(who, address, event, ok, error))
    server::Log("the audit line \"" + who + ": " + event + "\" could not be written", error);
}

// A page of the web folder.
Reply PageFile(const std::string& webRoot, const std::string& name) {
  Reply r;
  if (platform::ReadWholeFile(webRoot + "/" + name, r.body, kMaxPageFile) != platform::ReadOutcome::Read)
    return Error(404, "not found");
  r.contentType = "text/html; charset=utf-8";
  return r;
}

}  // namespace

struct Service::Impl {
  boost::asio::io_context& ioc;
  std::weak_ptr<server::Server> srv;
  ClassFolder folder;
  std::string webRoot;
  ServiceOptions options;
  LoginGuard guard;
  std::unordered_map<std::string, int> checking;  // logins being checked, by address
  // Used on the database's writer only.
  std::shared_ptr<AuditLog> audit = std::make_shared<AuditLog>();
  // Sessions ended whose ending could not be written yet: refused meanwhile,
  // and written again on every tick until it is.
  std::unordered_set<std::string> unrecordedLogouts;
  boost::asio::steady_timer ticker{ioc};
  int ticks = 0;
  bool sweeping = false;  // a check of the open games' sessions is under way
  std::string dummyHash;  // checked against for names that do not exist, so they take as long
  // Touched on the records' worker only.
  std::shared_ptr<RecordCache> records = std::make_shared<RecordCache>();
  std::shared_ptr<std::atomic<unsigned>> exports = std::make_shared<std::atomic<unsigned>>(0);
  // Last: their threads end before what their jobs use.
  std::unique_ptr<Database> db;
  Hasher hasher{kHashThreads, kHashQueue};
  server::Workers files{ioc, 1, kRecordsQueue};
  server::Workers exporter{ioc, 1, kExportQueue};

  Impl(boost::asio::io_context& io, std::weak_ptr<server::Server> s, ClassFolder f, std::unique_ptr<Database> d,
       ServiceOptions o)
      : ioc(io), srv(std::move(s)), folder(std::move(f)), options(o),
        dummyHash(secrets::Hash(secrets::NewToken())), db(std::move(d)) {
    if (auto server = srv.lock()) webRoot = server->config().webRoot;
  }

  void Stop() {
    ticker.cancel();
    FlushAudit();
    hasher.Stop();
    files.Stop();
    exporter.Stop();
    db->Stop();
  }

  // --- who is asking -------------------------------------------------------

  std::string Cookie(const char* name, const std::string& token, int seconds) const {
    return std::string(name) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
           std::to_string(seconds) + (options.behindProxy ? "; Secure" : "");
  }

  // Who asks (and what `more` reads beside it) on a reader; then `then` on
  // the I/O thread. A full queue is answered at once.
  void Ask(const Tokens& t, std::function<void(Store&, Seen&)> more, std::function<void(Seen)> then,
           const Respond& respond) {
    const bool queued = db->Read(
        [t, more = std::move(more)](Store& s) {
          Seen seen;
          seen.who = Identify(s, t);
          if (seen.who.error.empty() && more) more(s, seen);
          return seen;
        },
        std::move(then));
    if (!queued) {
      server::Log("a request was refused", "the class database's queue is full");
      respond(Busy());
    }
  }

  // One audit line on the writer, then `then` (the answer) on the I/O thread;
  // a line that cannot be written is logged with what it was.
  void Audit(const std::string& who, const std::string& address, const std::string& event, bool ok,
             std::function<void()> then) {
    const bool queued = db->Write(
        [who, address, event, ok](Store& s) {
          WriteAudit(s, who, address, event, ok);
          return 0;
        },
        [then](int) { then(); });
    if (!queued) {
      server::Log("the audit line \"" + who + ": " + event + "\" was dropped", "the database's queue is full");
      then();
    }
  }

  // A refused login: counted on the writer, written as its first of a kind
  // this minute (see AuditLog); then `then` on the I/O thread.
  void Refused(const std::string& who, const std::string& address, const std::string& event,
               std::function<void()> then) {
    const bool queued = db->Write(
        [audit = audit, who, address, event](Store& s) {
          audit->Refused(s, who, address, event, std::time(nullptr));
          return 0;
        },
        [then](int) { then(); });
    if (!queued) then();
  }

  void FlushAudit() {
    db->Write(
        [audit = audit](Store& s) {
          audit->Flush(s, std::time(nullptr));
          return 0;
        },
        [](int) {});
  }

  // A cookie's token, or "" when its session was ended here and the ending
  // is not written yet.
  std::string Token(const Request& req, const char* cookie) const {
    std::string token = CookieValue(req, cookie);
    if (!unrecordedLogouts.empty() && secrets::LooksLikeToken(token) &&
        unrecordedLogouts.count(secrets::TokenDigest(token)))
      return {};
    return token;
  }

  // --- sessions that end ---------------------------------------------------

  // Closes the game's page of every session that is over (logged out, expired,
  // ended by reset-code, remove-student or a new password, here or by a command).
  void EndGamesOfEndedSessions() {
    if (auto running = srv.lock(); !running || !running->AnyPage() || sweeping) return;
    sweeping = true;
    const bool queued = db->Read(
        [](Store& s) {
          auto live = std::make_shared<std::unordered_set<std::string>>();
          return s.LiveSessions(std::time(nullptr), *live) ? live : nullptr;
        },
        [this](std::shared_ptr<std::unordered_set<std::string>> live) {
          sweeping = false;
          auto running = srv.lock();
          if (!live || !running) return;  // cannot tell now: the next tick asks again
          running->EndPages(
              [&](const std::string& session) { return !live->count(session) || unrecordedLogouts.count(session); },
              "Сеанс окончен, войдите снова · The session has ended; log in again");
        });
    if (!queued) sweeping = false;
  }

  void Tick() {
    if (!unrecordedLogouts.empty()) {
      std::vector<std::string> digests(unrecordedLogouts.begin(), unrecordedLogouts.end());
      db->Write(
          [digests](Store& s) {
            std::vector<std::string> written;
            std::string error;
            for (const auto& d : digests)
              if (s.EndSessionByDigest(d, error)) written.push_back(d);
            return written;
          },
          [this](std::vector<std::string> written) {
            for (const auto& d : written) unrecordedLogouts.erase(d);
            if (!written.empty()) server::Log("a logout was written at last", std::to_string(written.size()));
          });
    }
    EndGamesOfEndedSessions();
    if (++ticks % kTicksPerAuditFlush == 0) FlushAudit();
    ticker.expires_after(kTick);
    ticker.async_wait([this](boost::system::error_code ec) {
      if (!ec) Tick();
    });
  }

  // Work on the records' worker (the course records, the pace, the exports).
  void OnFiles(std::function<Reply()> work, const Respond& respond) {
    if (!files.Run(std::move(work), respond)) {
      server::Log("a request for the class's records was refused", "too many are waiting");
      respond(Busy());
    }
  }

  // The instructor's settings stored one after another on the writer; then
  // `stored` makes the answer, or the failure is logged (as `logged`) and
  // answered (as `answered`).
  void StoreSettings(std::vector<std::pair<std::string, std::string>> settings, const std::string& logged,
                     const std::string& answered, std::function<Reply()> stored, const Respond& respond) {
    const bool queued = db->Write(
        [settings = std::move(settings)](Store& s) {
          std::string error;
          for (const auto& [key, value] : settings)
            if (!s.SetSetting(key, value, error)) return error;
          return std::string();
        },
        [respond, logged, answered, stored = std::move(stored)](std::string error) {
          if (!error.empty()) {
            server::Log(logged + " could not be stored", error);
            return respond(Error(500, answered + " could not be stored: " + error));
          }
          respond(stored());
        });
    if (!queued) respond(Busy());
  }

  // --- logins --------------------------------------------------------------

  struct Account {
    std::optional<Student> student;
    std::string hash, error;
  };
  struct Granted {
    bool ok = false, gone = false, used = false;
    std::string token, error;
  };

  void Login(const json& body, const std::string& address, bool instructor,
             Respond respond) {
    bool ok = true;
    const std::string name = instructor ? "" : Member(body, "name", kMaxName, ok);
    const std::string password = Member(body, "password", kMaxSecret, ok);
    const std::string code = instructor ? "" : Member(body, "code", kMaxSecret, ok);
    const std::string newPassword = instructor ? "" : Member(body, "newPassword", kMaxSecret, ok);
    const bool firstLogin = !code.empty();
    if (!ok || (!instructor && name.empty()) || (firstLogin ? newPassword.empty() : password.empty()))
      return respond(Error(400, "Нужны имя и пароль или код · Name and password (or code) wanted"));
    if (firstLogin && (newPassword.size() < kMinPassword || newPassword.size() > kMaxSecret))
      return respond(Error(400, "Пароль: от 8 символов · The password needs at least 8 characters"));
    const std::string who = instructor ? "instructor" : name;
    const std::string nameKey = instructor ? std::string("\x01instructor") : NameKey(name);
    const auto now = LoginGuard::Clock::now();
    using Verdict = LoginGuard::Verdict;
    if (auto busy = checking.find(address); busy != checking.end() && busy->second >= kChecksPerAddress) {
      return Refused("", address, "login refused: too many attempts at once from the address",
                     [this, respond] { respond(TooMany(Verdict::Wait, 1)); });
    }
    switch (const Verdict v = guard.Begin(address, nameKey, now)) {
      case Verdict::Go: break;
      case Verdict::AddressHeld:
        // Under the address alone: a flood of made-up names is one line a minute.
        return Refused("", address, "login refused: too many attempts from the address",
                       [this, respond, v] { respond(TooMany(v)); });
      case Verdict::NameHeld:
      case Verdict::Wait:
        return Refused(who, address, "login refused: too many attempts for the name",
                       [this, respond, v] { respond(TooMany(v)); });
    }
    ++checking[address];
    // Undone on every way out but a wrong secret.
    auto forgive = [this, address, nameKey] { guard.Cancel(address, nameKey); };
    auto granted = [this, address, nameKey] { guard.Succeeded(address, nameKey, LoginGuard::Clock::now()); };
    const bool queued = db->Read(
        [instructor, name](Store& s) {
          Account a;
          if (instructor) {
            a.hash = s.Setting("instructor_password");
          } else {
            a.student = s.FindStudent(name);
          }
          a.error = s.LastError();
          return a;
        },
        [this, respond, who, address, instructor, firstLogin, password, code, newPassword, forgive, granted,
         nameKey](Account a) {
          if (!a.error.empty()) {
            Checked(address);
            forgive();
            return respond(Unreadable(a.error));
          }
          std::string hash = a.hash;
          if (instructor && hash.empty()) {
            Checked(address);
            forgive();
            return respond(Error(403, "Пароль преподавателя не задан: velmora-server set-instructor-password "
                                      "· No instructor's password is set"));
          }
          if (a.student) hash = firstLogin ? a.student->codeHash : a.student->passwordHash;
          if (hash.empty()) hash = dummyHash;
          const std::string secret = firstLogin ? secrets::NormaliseCode(code) : password;
          const int64_t id = instructor ? kInstructor : a.student ? a.student->id : -1;
          const std::string checkedCode = firstLogin && a.student ? a.student->codeHash : std::string();
          auto done = [this, respond, who, address, id, firstLogin, instructor, forgive, granted,
                       checkedCode](std::pair<bool, std::string> checked) {
            Checked(address);
            if (!checked.first) {
              return Refused(who, address, firstLogin ? "first login: wrong code" : "login: wrong password",
                             [respond] { respond(Error(401, "Неверное имя, пароль или код · Wrong name, password or code")); });
            }
            Grant(who, address, id, firstLogin, instructor, std::move(checked.second), checkedCode, forgive, granted,
                  respond);
          };
          // Checked in turn with other addresses' logins; the answer comes back to this thread.
          const bool hashing = hasher.Submit(address, [this, hash, secret, firstLogin, newPassword, done]() mutable {
            const bool good = secrets::Verify(hash, secret);
            auto checked = std::make_pair(good, good && firstLogin ? secrets::Hash(newPassword) : std::string());
            boost::asio::post(ioc, [done = std::move(done), checked = std::move(checked)]() mutable {
              done(std::move(checked));
            });
          });
          if (!hashing) {
            // Counted against the address (a flood of them is held), not the name.
            Checked(address);
            guard.Busy(address, nameKey);
            server::Log("a login was refused", "too many logins are being checked");
            Refused("", address, "login refused: the server was busy", [respond] {
              Reply r = Busy();
              r.headers.push_back({"Retry-After", "2"});
              respond(std::move(r));
            });
          }
        });
    if (!queued) {
      Checked(address);
      forgive();
      server::Log("a login was refused", "the class database's queue is full");
      respond(Busy());
    }
  }

  // A checked login: the new password (at a first login), the session and
  // its audit line, in one transaction; the cookie only when all are stored.
  void Grant(const std::string& who, const std::string& address, int64_t id, bool firstLogin, bool instructor,
             std::string newHash, std::string checkedCode, std::function<void()> forgive,
             std::function<void()> granted, Respond respond) {
    const int seconds = instructor ? kInstructorSessionSeconds : kStudentSessionSeconds;
    const bool queued = db->Write(
        [who, address, id, firstLogin, instructor, newHash, checkedCode, seconds](Store& s) {
          Granted g;
          if (firstLogin && newHash.empty()) {
            g.error = "the new password could not be hashed";
          } else {
            g.ok = s.Transaction(
                [&](std::string& why) {
                  if (!instructor && !s.StudentById(id)) {
                    g.gone = s.LastError().empty();
                    why = g.gone ? "the student was removed meanwhile" : s.LastError();
                    return false;
                  }
                  if (firstLogin) {
                    const CodeUse use = s.UseCode(id, checkedCode, newHash, why);
                    g.used = use == CodeUse::AlreadyUsed;
                    if (use != CodeUse::Used) {
                      if (g.used) why = "the code was used meanwhile";
                      return false;
                    }
                  }
                  g.token = s.NewSession(id, std::time(nullptr), seconds, why);
                  return !g.token.empty() &&
                         s.Audit(who, address, firstLogin ? "first login: password chosen" : "login", true, why);
                },
                g.error);
          }
          if (!g.ok) {
            const std::string event = g.used   ? "first login: code already used"
                                      : g.gone ? (firstLogin ? "first login: wrong code" : "login: wrong password")
                                               : "login: could not be stored: " + g.error;
            WriteAudit(s, who, address, event, false);
          }
          return g;
        },
        [this, respond, instructor, seconds, forgive, granted, firstLogin](Granted g) {
          if (g.gone) return respond(Error(401, "Неверное имя, пароль или код · Wrong name, password or code"));
          if (g.used) {
            forgive();  // the code was right: no guess
            return respond(Error(409, "Код уже использован · The code is already used"));
          }
          if (!g.ok) {
            server::Log("a login could not be stored", g.error);
            return respond(Error(503, "Вход не удался (класс не записывается), попробуйте еще раз · "
                                      "The login could not be recorded; try again"));
          }
          granted();
          if (firstLogin) EndGamesOfEndedSessions();  // a new password ends the sessions before it
          Reply r = Json(200, {{"ok", true}, {"to", instructor ? "/instructor" : "/"}});
          r.headers.push_back({"Set-Cookie", Cookie(instructor ? kInstructorCookie : kStudentCookie, g.token, seconds)});
          respond(std::move(r));
        });
    if (!queued) {
      forgive();
      server::Log("a login was refused", "the class database's queue is full");
      respond(Busy());
    }
  }

  void Checked(const std::string& address) {
    auto it = checking.find(address);
    if (it != checking.end() && --it->second <= 0) checking.erase(it);
  }

  void Logout(const Tokens& t, Respond respond) {
    const bool queued = db->Write(
        [t](Store& s) {
          std::string error;
          return s.EndSession(t.student, error) && s.EndSession(t.instructor, error) ? std::string() : error;
        },
        [this, respond, t](std::string error) {
          const bool recorded = error.empty();
          if (!recorded) {
            // Refused from now on by this server, and written as soon as it can be.
            server::Log("a logout could not be stored", error + " (the session is refused; tried again until it is written)");
            for (const std::string& token : {t.student, t.instructor})
              if (secrets::LooksLikeToken(token)) unrecordedLogouts.insert(secrets::TokenDigest(token));
          }
          EndGamesOfEndedSessions();
          Reply r = recorded ? Json(200, {{"ok", true}})
                             : Error(503, "Выход не записан, сервер повторяет · The logout could not be recorded; "
                                          "the server refuses the session and keeps trying");
          for (const char* c : {kStudentCookie, kInstructorCookie})
            r.headers.push_back({"Set-Cookie", Cookie(c, "", 0)});
          respond(std::move(r));
        });
    if (!queued) respond(Busy());
  }

  Reply TooMany(LoginGuard::Verdict v, int retryAfter = 0) const {
    Reply r = Error(429, v == LoginGuard::Verdict::Wait
                             ? "Подождите несколько секунд · Wait a few seconds and try again"
                             : "Слишком много попыток, подождите · Too many attempts; wait a few minutes");
    r.headers.push_back({"Retry-After", std::to_string(retryAfter ? retryAfter : guard.RetryAfter(v))});
    return r;
  }

  // --- the dashboard (on the records' worker) ------------------------------

  static json PaceJson(const ClassFolder& folder) {
    const pace::Read p = pace::ReadFrom(folder.root);
    if (p.state == pace::State::None) return nullptr;
    if (p.state == pace::State::Unreadable) return {{"error", p.why}};
    return {{"months", p.pace.months}, {"until", p.pace.until ? pace::LocalTimeText(*p.pace.until) : ""}};
  }

  // What the server's thread knows of each student's game, for the table.
  std::map<int64_t, std::string> Playing(const std::vector<Student>& students) {
    std::map<int64_t, std::string> playing;
    auto server = srv.lock();
    for (const Student& s : students) {
      std::string p;
      if (auto host = server ? server->FindHost(StudentKey(s.id)) : nullptr; host && host->Running())
        p = host->Watched() ? "page" : "running";
      playing[s.id] = p;
    }
    return playing;
  }

  // The instructor's score as kept in the settings (the default when none is).
  static course::ScoreRule ScoreRuleOf(const std::string& kept) {
    course::ScoreRule rule;
    std::string ignored;
    if (!kept.empty() && !course::ParseScoreRule(kept, rule, ignored)) rule = {};
    return rule;
  }
  static Pick PickOf(const std::string& kept) { return kept == "best" ? Pick::Best : Pick::Last; }
  static json ScoringJson(const course::ScoreRule& r, Pick pick) {
    return {{"profit", r.profit}, {"share", r.share}, {"cash", r.cash}, {"retained", r.retained},
            {"bankrupt", r.bankrupt}, {"pick", pick == Pick::Best ? "best" : "last"}};
  }
  // The score's checks: five numbers and the choice of course.
  static std::optional<Reply> ScoreRefusal(const json& body, course::ScoreRule& r, Pick& pick) {
    double* parts[] = {&r.profit, &r.share, &r.cash, &r.retained, &r.bankrupt};
    const char* names[] = {"profit", "share", "cash", "retained", "bankrupt"};
    for (size_t i = 0; i < 5; ++i) {
      auto it = body.find(names[i]);
      if (it == body.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
          std::fabs(it->get<double>()) > 1e6)
        return Error(400, std::string(names[i]) + ": a number from -1000000 to 1000000");
      *parts[i] = it->get<double>();
    }
    auto p = body.find("pick");
    if (p == body.end() || !p->is_string() || (*p != "last" && *p != "best"))
      return Error(400, "pick: \"last\" or \"best\"");
    pick = *p == "best" ? Pick::Best : Pick::Last;
    return std::nullopt;
  }

  static Reply ClassTable(const ClassFolder& folder, RecordCache& records, const std::vector<Student>& students,
                          const std::map<int64_t, std::string>& playing, const std::string& notice,
                          const course::ScoreRule& rule, Pick pick) {
    json rows = json::array();
    for (const Student& s : students) {
      json row = {{"id", s.id}, {"name", s.name}, {"loggedIn", !s.passwordHash.empty()}};
      row["playing"] = playing.count(s.id) ? playing.at(s.id) : "";
      const course::Collection& c = records.Of(folder.StudentFolder(s));
      row["courses"] = c.courses.size();
      if (const course::Found* f = LatestCourse(c)) {
        const course::Header& h = f->course.header;
        row["status"] = course::StatusName(h.status);
        row["statusRu"] = course::StatusNameRu(h.status);
        row["monthsPlayed"] = f->summary.monthsPlayed;
        if (!f->course.months.empty()) {
          row["year"] = f->course.months.back().year;
          row["monthOfYear"] = f->course.months.back().monthOfYear;
        }
        row["environment"] = h.environment;
        row["revenue"] = f->summary.cumRevenue;
        row["profit"] = f->summary.cumProfit;
        row["cash"] = f->summary.cash;
        row["retained"] = f->summary.retainedEarnings;
        row["share"] = f->summary.endSharePct;
        row["score"] = course::ScoreOf(f->summary, h.status, rule);
        row["lastPlayed"] = h.lastPlayed;
      }
      rows.push_back(std::move(row));
    }
    return Json(200, {{"students", rows}, {"pace", PaceJson(folder)}, {"notice", notice},
                      {"scoring", ScoringJson(rule, pick)}});
  }

  // The student's latest course with the class beside it: every student's latest course.
  static Reply Report(const ClassFolder& folder, RecordCache& records, const Student& s,
                      const std::vector<Student>& students) {
    const course::Found* f = LatestCourse(records.Of(folder.StudentFolder(s)));
    if (!f) return Error(404, "Курсов еще нет · No course yet");
    course::Course c = f->course;
    c.header.player = s.name;
    std::vector<course::Summary> summaries;
    for (const Student& other : students)
      if (const course::Found* o = LatestCourse(records.Of(folder.StudentFolder(other))))
        summaries.push_back(o->summary);
    const course::ClassFigures group = course::FiguresOf(summaries);
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    r.body = course::CourseReport(c, &group);
    r.headers.push_back({"Content-Security-Policy", kReportPolicy});
    r.headers.push_back({"X-Frame-Options", "SAMEORIGIN"});  // shown in the dashboard's frame
    return r;
  }

  // The decisions of the student's latest course that changed, month by month.
  static Reply Decisions(const ClassFolder& folder, RecordCache& records, const Student& s) {
    const course::Found* f = LatestCourse(records.Of(folder.StudentFolder(s)));
    if (!f) return Error(404, "Курсов еще нет · No course yet");
    const course::Course& c = f->course;
    json months = json::array();
    size_t at = 0;  // the month entry of the changes being listed
    for (const course::Change& ch : course::DecisionChanges(c)) {
      while (at < c.months.size() && c.months[at].month < ch.month) ++at;
      if (months.empty() || months.back()["month"] != ch.month) {
        const course::Month& e = c.months[std::min(at, c.months.size() - 1)];
        months.push_back({{"month", ch.month},
                          {"label", course::html::MonthLabel(e.year, e.monthOfYear)},
                          {"changes", json::array()}});
      }
      months.back()["changes"].push_back({{"key", ch.key}, {"title", ch.title}, {"from", ch.from}, {"to", ch.to}});
    }
    return Json(200, {{"student", s.name}, {"months", months}});
  }

  // The class's courses as an export shows them: the gradebook (one row a
  // student, by the instructor's score) and every course for the workbook's
  // sheets (empty for the CSV). Gathered on the records' worker.
  struct ExportCourses {
    course::Collection book, all;
  };

  // On the exports' worker: the courses were gathered on the records' one.
  static Reply Export(const ClassFolder& folder, const ExportCourses& courses, std::atomic<unsigned>& exports,
                      bool xlsx, const std::string& query) {
    const auto ranked = course::Rank(courses.book, {}, course::Column::Score, false);
    Reply r;
    if (!xlsx) {
      const bool ru = query == "style=ru";
      r.contentType = "text/csv; charset=utf-8";
      r.body = course::SummaryCsv(ranked, ru ? course::CsvStyle::RuExcel : course::CsvStyle::Rfc4180);
      r.headers.push_back({"Content-Disposition", "attachment; filename=\"class.csv\""});
      return r;
    }
    // Written in the class folder's exports/ and sent from there; nothing stays.
    const std::string path = folder.Exports() + "/class-" + std::to_string(getpid()) + "-" +
                             std::to_string(++exports) + ".xlsx";
    std::string error;
    if (!course::WriteWorkbook(path, ranked, course::Rank(courses.all, {}, course::Column::Score, false), error)) {
      server::Log("an export could not be written", error);
      return Error(507, "Выгрузка не записана (место на диске?) · The export could not be written: " + error);
    }
    const platform::ReadOutcome read = platform::ReadWholeFile(path, r.body, kMaxExport);
    unlink(path.c_str());
    if (read != platform::ReadOutcome::Read) {
      server::Log("an export could not be read back", path);
      return Error(500, "the export could not be read back");
    }
    r.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    r.headers.push_back({"Content-Disposition", "attachment; filename=\"class.xlsx\""});
    return r;
  }

  // The pace's checks; the file's change and its copies come after.
  static std::optional<Reply> PaceRefusal(const json& body, std::optional<pace::Pace>& out) {
    auto months = body.find("months");
    if (months == body.end() || months->is_null()) return std::nullopt;
    if (!months->is_number_integer() || *months < 1 || *months > pace::kMaxMonths)
      return Error(400, "months: 1.." + std::to_string(pace::kMaxMonths));
    pace::Pace p;
    p.months = months->get<int>();
    bool ok = true;
    const std::string until = Member(body, "until", 32, ok);
    std::time_t t;
    if (!ok || (!until.empty() && !pace::ParseLocalTime(until, t)))
      return Error(400, "until: YYYY-MM-DD or YYYY-MM-DDTHH:MM");
    if (!until.empty()) p.until = t;
    out = p;
    return std::nullopt;
  }

  static Reply SetPace(const ClassFolder& folder, const std::optional<pace::Pace>& p,
                       const std::vector<Student>& students, bool& applied) {
    applied = false;
    if (!p) {
      if (unlink(folder.PaceFile().c_str()) != 0 && errno != ENOENT) {
        server::Log("the pace could not be removed", std::strerror(errno));
        return Error(500, std::string("cannot remove the pace: ") + std::strerror(errno));
      }
    } else {
      const std::string text = pace::Format(*p);
      if (!platform::ReplaceFile(folder.PaceFile(), text.data(), text.size())) {
        server::Log("the pace could not be written", folder.PaceFile());
        return Error(500, "Темп не записан · The pace could not be written in the class folder");
      }
    }
    std::string failed, error;
    for (const Student& s : students)
      if (!ApplyClassFiles(folder, folder.StudentFolder(s), error)) failed = error;
    if (!failed.empty()) {
      server::Log("the pace did not reach every student", failed);
      return Error(500, "Темп не дошел до всех учеников · " + failed);
    }
    applied = true;
    return Json(200, {{"ok", true}, {"pace", PaceJson(folder)}});
  }
};

Service::Service(boost::asio::io_context& ioc, std::weak_ptr<server::Server> srv, ClassFolder folder,
                 std::unique_ptr<Database> db, std::string notice, ServiceOptions options)
    : impl_(std::make_unique<Impl>(ioc, srv, std::move(folder), std::move(db), options)) {
  if (auto s = srv.lock()) s->SetNotice(std::move(notice));
  impl_->FlushAudit();  // and the old lines past the limit go
  impl_->Tick();
}

Service::~Service() = default;

void Service::Stop() { impl_->Stop(); }

void Service::PlayerFor(const Request& request, server::Answer answer) {
  Impl& c = *impl_;
  const std::string token = c.Token(request, kStudentCookie);
  c.Ask(
      Tokens{token, ""},
      // The student's player is named after the account in their folder, so
      // that their game starts as that player (written only when it differs).
      [folder = c.folder](Store&, Seen& seen) {
        if (seen.who.student && !NamePlayer(folder.StudentFolder(*seen.who.student), seen.who.student->name, seen.error))
          seen.error = "the student's player could not be named: " + seen.error;
      },
      [&c, answer, token](Seen seen) {
        if (!seen.who.error.empty()) {
          server::Log("a page's login could not be checked", seen.who.error);
          return answer(std::nullopt, "the class's database cannot be read");
        }
        if (!seen.who.student) return answer(std::nullopt, "not logged in");
        if (!seen.error.empty()) {
          server::Log("a game could not be prepared in " + c.folder.StudentFolder(*seen.who.student), seen.error);
          return answer(std::nullopt, "the game could not be prepared: " + seen.error);
        }
        answer(server::Player{StudentKey(seen.who.student->id), c.folder.StudentFolder(*seen.who.student),
                              secrets::TokenDigest(token)},
               "");
      },
      [answer](Reply) { answer(std::nullopt, "the server is busy"); });
}

bool Service::Handle(const Request& req, const std::string& peer, Respond respond) {
  Impl& c = *impl_;
  const std::string target(req.target());
  const std::string path(server::TargetPath(target));
  const size_t q = target.find('?');
  const std::string query = q == std::string::npos ? "" : target.substr(q + 1);
  const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
  const bool post = req.method() == http::verb::post;
  // The class's pages, files and API all have plain names: an escaped path
  // could only be a way round the checks below (e.g. "/dashboard%2Ehtml").
  if (path.find('%') != std::string::npos) return respond(Error(404, "not found")), true;
  // Answers name students and their figures: no cache keeps them.
  respond = [respond = std::move(respond)](Reply r) {
    r.headers.push_back({"Cache-Control", "no-store"});
    respond(std::move(r));
  };
  const Tokens tokens{c.Token(req, kStudentCookie), c.Token(req, kInstructorCookie)};

  if (path == "/" || path == "/index.html") {
    if (!get) return respond(Error(405, "GET only")), true;
    c.Ask(
        tokens,
        [webRoot = c.webRoot](Store&, Seen& seen) {
          if (!seen.who.student) return;
          // The game's page learns that it is a class's, and so has a login to show.
          seen.reply = PageFile(webRoot, "index.html");
          if (const size_t at = seen.reply.body.find("<body>"); seen.reply.status == 200 && at != std::string::npos)
            seen.reply.body.replace(at, 6, "<body data-class=\"yes\">");
        },
        [respond](Seen seen) {
          if (!seen.who.error.empty()) return respond(Unreadable(seen.who.error));
          respond(seen.who.student ? std::move(seen.reply) : Redirect("/login.html"));
        },
        respond);
    return true;
  }
  if (path == "/instructor" || path == "/dashboard.html") {
    if (!get) return respond(Error(405, "GET only")), true;
    c.Ask(
        tokens,
        [webRoot = c.webRoot](Store&, Seen& seen) {
          seen.reply = PageFile(webRoot, seen.who.instructor ? "dashboard.html" : "instructor.html");
        },
        [respond](Seen seen) {
          respond(seen.who.error.empty() ? std::move(seen.reply) : Unreadable(seen.who.error));
        },
        respond);
    return true;
  }
  const bool api = path.rfind("/api/", 0) == 0, instructorPath = path.rfind("/instructor/", 0) == 0;
  if (!api && !instructorPath) return false;

  // Every change comes from this server's own pages, as JSON.
  json body;
  if (post) {
    if (!server::OriginAllowed(req[http::field::origin], req[http::field::host]))
      return respond(Error(403, "Origin refused")), true;
    if (!server::IsJsonType(req[http::field::content_type])) return respond(Error(415, "JSON wanted")), true;
    body = json::parse(req.body(), nullptr, false);
    if (!body.is_object()) return respond(Error(400, "a JSON object wanted")), true;
  }
  if (path == "/api/login" && post) {
    c.Login(body, peer, false, std::move(respond));
    return true;
  }
  if (path == "/api/instructor/login" && post) {
    c.Login(body, peer, true, std::move(respond));
    return true;
  }
  if (path == "/api/logout" && post) return c.Logout(tokens, respond), true;
  if (path == "/api/me" && get) {
    c.Ask(
        tokens, nullptr,
        [respond](Seen seen) {
          if (!seen.who.error.empty()) return respond(Unreadable(seen.who.error));
          respond(seen.who.student ? Json(200, {{"name", seen.who.student->name}}) : Error(401, "not logged in"));
        },
        respond);
    return true;
  }
  // The rest is the instructor's.
  enum class Route { kClass, kReport, kDecisions, kCsv, kXlsx, kPace, kMessage, kScore, kNone };
  Route route = Route::kNone;
  if (path == "/api/instructor/class" && get) route = Route::kClass;
  else if (path == "/instructor/report" && get) route = Route::kReport;
  else if (path == "/api/instructor/decisions" && get) route = Route::kDecisions;
  else if (path == "/instructor/export.csv" && get) route = Route::kCsv;
  else if (path == "/instructor/export.xlsx" && get) route = Route::kXlsx;
  else if (path == "/api/instructor/pace" && post) route = Route::kPace;
  else if (path == "/api/instructor/message" && post) route = Route::kMessage;
  else if (path == "/api/instructor/score" && post) route = Route::kScore;
  // ?student=ID, nothing else.
  int64_t reportOf = -1;
  const bool ofStudent = route == Route::kReport || route == Route::kDecisions;
  if (ofStudent) {
    const std::string key = "student=";
    if (query.compare(0, key.size(), key) == 0 && query.size() > key.size() && query.size() <= key.size() + 12 &&
        query.find_first_not_of("0123456789", key.size()) == std::string::npos)
      reportOf = std::stoll(query.substr(key.size()));
  }
  c.Ask(
      tokens,
      [route, reportOf, ofStudent](Store& s, Seen& seen) {
        if (!seen.who.instructor) return;
        if (route == Route::kClass || route == Route::kReport || route == Route::kCsv || route == Route::kXlsx ||
            route == Route::kPace)
          seen.students = s.Students();
        if (route == Route::kClass) seen.notice = s.Setting("notice");
        if (route == Route::kClass || route == Route::kCsv || route == Route::kXlsx) {
          seen.score = s.Setting("score");
          seen.gradebook = s.Setting("gradebook");
        }
        if (ofStudent && reportOf >= 0) seen.student = s.StudentById(reportOf);
        seen.error = s.LastError();
      },
      [&c, respond, route, reportOf, query, body](Seen seen) {
        if (!seen.who.error.empty()) return respond(Unreadable(seen.who.error));
        if (!seen.who.instructor)
          return respond(Error(401, "Нужен вход преподавателя · The instructor's login is needed"));
        if (!seen.error.empty()) return respond(Unreadable(seen.error));
        auto records = c.records;
        const ClassFolder folder = c.folder;
        switch (route) {
          case Route::kClass: {
            auto playing = c.Playing(seen.students);
            return c.OnFiles(
                [folder, records, students = std::move(seen.students), playing = std::move(playing),
                 notice = std::move(seen.notice), rule = Impl::ScoreRuleOf(seen.score), pick = Impl::PickOf(seen.gradebook)] {
                  return Impl::ClassTable(folder, *records, students, playing, notice, rule, pick);
                },
                respond);
          }
          case Route::kReport:
          case Route::kDecisions:
            if (reportOf < 0) return respond(Error(400, "student=NUMBER wanted"));
            if (!seen.student) return respond(Error(404, "no such student"));
            if (route == Route::kDecisions)
              return c.OnFiles([folder, records, s = *seen.student] { return Impl::Decisions(folder, *records, s); },
                               respond);
            return c.OnFiles(
                [folder, records, s = *seen.student, students = std::move(seen.students)] {
                  return Impl::Report(folder, *records, s, students);
                },
                respond);
          case Route::kCsv:
          case Route::kXlsx: {
            // The courses are gathered where the records are kept; the file
            // is made on a worker of its own, so that the table's polls do
            // not wait for a workbook of many sheets. Every course is
            // gathered only for the workbook's sheets: the CSV is the gradebook.
            const bool xlsx = route == Route::kXlsx;
            const bool gathering = c.files.Run(
                [folder, records, students = std::move(seen.students), rule = Impl::ScoreRuleOf(seen.score),
                 pick = Impl::PickOf(seen.gradebook), xlsx] {
                  return Impl::ExportCourses{Gradebook(folder, students, *records, rule, pick),
                                             xlsx ? ClassCourses(folder, students, *records, rule)
                                                  : course::Collection{}};
                },
                [&c, respond, folder, exports = c.exports, xlsx, query](Impl::ExportCourses courses) {
                  if (!c.exporter.Run(
                          [folder, courses = std::move(courses), exports, xlsx, query] {
                            return Impl::Export(folder, courses, *exports, xlsx, query);
                          },
                          respond)) {
                    server::Log("an export was refused", "another is being made");
                    respond(Busy());
                  }
                });
            if (!gathering) respond(Busy());
            return;
          }
          case Route::kPace: {
            std::optional<pace::Pace> pace;
            if (auto refused = Impl::PaceRefusal(body, pace)) return respond(std::move(*refused));
            auto applied = std::make_shared<bool>(false);
            return c.OnFiles(
                [folder, pace, students = std::move(seen.students), applied] {
                  return Impl::SetPace(folder, pace, students, *applied);
                },
                [&c, respond, applied](Reply r) {
                  c.Audit("instructor", "", "pace set", *applied, [respond, r] { respond(r); });
                });
          }
          case Route::kMessage: {
            bool ok = true;
            const std::string text = Member(body, "text", kMaxNotice * 4, ok);
            std::string why;
            if (!ok || !ValidText(text, kMaxNotice, why))
              return respond(Error(400, "text: up to " + std::to_string(kMaxNotice) + " characters, one line"));
            return c.StoreSettings({{"notice", text}}, "the message to the class", "the message",
                                   [&c, text] {
                                     if (auto server = c.srv.lock()) server->SetNotice(text);
                                     return Json(200, {{"ok", true}});
                                   },
                                   respond);
          }
          case Route::kScore: {
            course::ScoreRule rule;
            Pick pick = Pick::Last;
            if (auto refused = Impl::ScoreRefusal(body, rule, pick)) return respond(std::move(*refused));
            return c.StoreSettings(
                {{"score", course::ScoreRuleText(rule)}, {"gradebook", pick == Pick::Best ? "best" : "last"}},
                "the score", "the score",
                [rule, pick] { return Json(200, {{"ok", true}, {"scoring", Impl::ScoringJson(rule, pick)}}); },
                respond);
          }
          case Route::kNone:
            return respond(Error(404, "not found"));
        }
      },
      respond);
  return true;
}

}  // namespace classroom
