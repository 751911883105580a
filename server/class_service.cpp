/*
 * Answers the web requests of a class: logins, the game page, the instructor's dashboard, reports
 * and exports. Handle picks the route, finds out from the session cookie who is asking, and hands
 * the reply to a callback. Most routes reply at once; a login that passes the early checks has its
 * secret verified on a Hasher thread and is finished by a handler posted back to the io_context.
 * Impl holds what the routes share: the store, the record cache and the login counters. PlayerFor
 * maps the same student session to the game's player and folder.
 */
#include "server/class_service.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "data/pace.h"
#include "platform/files.h"
#include "records/html.h"
#include "records/report.h"
#include "records/teaching.h"
#include "records/xlsx/workbook.h"
#include "server/game_host.h"
#include "server/secrets.h"
#include "server/server.h"
#include "server/web_rules.h"

namespace classroom {

namespace http = boost::beast::http;
using json = nlohmann::json;
using server::Reply;
using server::Request;
using server::Respond;

namespace {

// Two cookie names let one browser hold a student's and an instructor's session side by side. A
// login sets one of them, Logout clears both.
constexpr char kStudentCookie[] = "velmora_student";
constexpr char kInstructorCookie[] = "velmora_instructor";
// Used both for the stored session and for the cookie's Max-Age, so the two run out together: 12 *
// 3600 = 43200 seconds.
constexpr int kStudentSessionSeconds = 12 * 3600;
constexpr int kInstructorSessionSeconds = 8 * 3600;
// Failed or unfinished logins allowed per name and per address in the window.
constexpr int kAttemptsPerName = 5;
// Counts the attempts for all names tried from one address, so twelve names at their own limit of
// 5 use it up (12 * 5 = 60).
constexpr int kAttemptsPerAddress = 60;
constexpr std::chrono::minutes kAttemptWindow{5};
// Logins of one address being checked at once: more wait their turn with a
// refusal, so that one address cannot fill the queue of hashing and keep
// everyone else out.
constexpr int kChecksPerAddress = 4;
// When Submit does not accept a job, Login gives the attempt back and answers 503 instead of
// waiting.
constexpr int kHashThreads = 2;
constexpr size_t kHashQueue = 32;
// Member refuses a longer string, so an oversized name or secret ends in a 400 before any hashing
// is done.
constexpr size_t kMinPassword = 8, kMaxSecret = 128, kMaxName = 160;
constexpr size_t kMaxNotice = 200;
constexpr size_t kMaxPageFile = 1 << 20;
// 64 << 20 is 67108864 bytes (64 MiB), the largest workbook that is read back into memory for
// sending.
constexpr size_t kMaxExport = 64 << 20;
// The course report is one page with its styles inline, no scripts.
constexpr char kReportPolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'self'; "
    "base-uri 'none'; form-action 'none'";

// The replace handler puts U+FFFD in place of invalid UTF-8. With the default handler dump would
// throw on such bytes, and one odd name or error text would cost the whole reply.
Reply Json(unsigned status, const json& body) {
  Reply r;
  r.status = status;
  r.contentType = "application/json; charset=utf-8";
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  return r;
}

Reply Error(unsigned status, const std::string& text) { return Json(status, {{"error", text}}); }

// 303 makes the browser fetch the new place with GET, whatever method it used here.
Reply Redirect(const std::string& to) {
  Reply r;
  r.status = 303;
  r.headers.push_back({"Location", to});
  return r;
}

// A cookie's value from the request's Cookie headers ("" when absent).
std::string CookieValue(const Request& req, std::string_view name) {
  // Fields of one name stand next to each other in Beast's container, so the walk starts at the
  // first Cookie header and ends at the first field with another name.
  for (auto it = req.find(http::field::cookie); it != req.end() && it->name() == http::field::cookie; ++it) {
    std::string_view all = it->value();
    while (!all.empty()) {
      size_t semi = all.find(';');
      std::string_view pair = all.substr(0, semi);
      all = semi == std::string_view::npos ? std::string_view{} : all.substr(semi + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      // The length test comes first, so that pair[name.size()] exists. The '=' test keeps a longer
      // name from matching: "velmora_student2=x" has '2' at index 15 where "velmora_student=x" has
      // '='. The first match wins.
      if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
        return std::string(pair.substr(name.size() + 1));
    }
  }
  return {};
}

// A string member of a JSON object, or "" (and `ok` false when it is there but not a string).
std::string Member(const json& j, const char* key, size_t maxBytes, bool& ok) {
  // Absent and null both give "" and leave `ok` alone. `ok` is only ever lowered here, so a caller
  // can read several members with one flag and test it once at the end.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (!it->is_string() || it->get_ref<const std::string&>().size() > maxBytes) {
    ok = false;
    return {};
  }
  return it->get<std::string>();
}

}  // namespace

// The state behind Service. A hashing job works on its own copies and posts its result to ioc, so
// the store, the limits and `checking` are not touched from a hashing thread; keep it so when
// adding to a job.
struct Service::Impl {
  boost::asio::io_context& ioc;
  server::Server& srv;
  ClassFolder folder;
  std::unique_ptr<Store> store;
  ServiceOptions options;
  // Both limits are taken before the hash is checked and forgiven after a successful login, so
  // wrong passwords and codes stay counted.
  server::RateLimit byName{kAttemptsPerName, kAttemptWindow};
  server::RateLimit byAddress{kAttemptsPerAddress, kAttemptWindow};
  // Raised when a job is queued and lowered by Checked. An address is erased at zero, so the map
  // holds only addresses with a check under way.
  std::unordered_map<std::string, int> checking;  // logins being hashed, by address
  RecordCache records;
  std::string dummyHash;  // checked against for names that do not exist, so they take as long
  // Makes each workbook's file name differ within the process; the process id in the name does the
  // same between processes.
  std::atomic<unsigned> exports{0};
  // Last: its threads end before what their jobs use.
  server::Hasher hasher{kHashThreads, kHashQueue};

  // The dummy hash is made once, from a fresh token that is not kept.
  Impl(boost::asio::io_context& io, server::Server& s, ClassFolder f, std::unique_ptr<Store> st,
       ServiceOptions o)
      : ioc(io), srv(s), folder(std::move(f)), store(std::move(st)), options(o),
        dummyHash(secrets::Hash(secrets::NewToken())) {}

  // --- who is asking -------------------------------------------------------

  std::optional<int64_t> Owner(const Request& req, const char* cookie) {
    return store->SessionOwner(CookieValue(req, cookie), std::time(nullptr));
  }
  // Students and the instructor share one space of owner ids, so an instructor's token sent in the
  // student cookie has to be turned away here. The student is looked up again on each request, so
  // a live session alone is not enough once the student is gone from the store.
  std::optional<Student> StudentOf(const Request& req) {
    auto who = Owner(req, kStudentCookie);
    if (!who || *who == kInstructor) return std::nullopt;
    return store->StudentById(*who);
  }
  // The owner is compared as well as the cookie's name: a student's token placed in the instructor
  // cookie still belongs to a student.
  bool IsInstructor(const Request& req) {
    auto who = Owner(req, kInstructorCookie);
    return who && *who == kInstructor;
  }
  std::string Address(const Request& req, const std::string& peer) {
    // Behind the proxy every connection comes from this machine; the proxy says whose it is.
    if (options.behindProxy && (peer == "127.0.0.1" || peer == "::1")) {
      // The header is read only when the proxy option is on and the peer is this machine; from
      // anywhere else the sender could write any address into it and get a new attempt count each
      // time.
      std::string real(req["X-Real-IP"]);
      // 45 characters is the longest textual IPv6 address, six groups with colons (30) and a
      // dotted IPv4 tail (15). Text that does not fit falls back to the peer, so the audit and the
      // limits get nothing but address characters from the header.
      if (!real.empty() && real.size() <= 45 && real.find_first_not_of("0123456789abcdefABCDEF.:") == std::string::npos)
        return real;
    }
    return peer;
  }
  // HttpOnly hides the token from page scripts, and SameSite=Strict keeps it off requests started
  // by other sites. Secure is added only behind the proxy, because browsers return such a cookie
  // over HTTPS only.
  std::string Cookie(const char* name, const std::string& token, int seconds) const {
    return std::string(name) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
           std::to_string(seconds) + (options.behindProxy ? "; Secure" : "");
  }

  // --- pages ---------------------------------------------------------------

  Reply Page(const std::string& name) {
    // Callers pass fixed file names, so no text from a request gets into the path; keep that when
    // adding a page. A missing, unreadable or oversized file gives the same 404.
    Reply r;
    const std::string path = srv.config().webRoot + "/" + name;
    if (platform::ReadWholeFile(path, r.body, kMaxPageFile) != platform::ReadOutcome::Read)
      return Error(404, "not found");
    r.contentType = "text/html; charset=utf-8";
    return r;
  }

  // --- logins --------------------------------------------------------------

  void Login(const json& body, const std::string& address, bool instructor,
             Respond respond) {
    // Works in three steps: the checks and the choice of a hash here, the slow verification in a
    // Hasher job, and `done` back on the io_context, which records the session and replies. One
    // `ok` gathers the faults of all four members.
    bool ok = true;
    const std::string name = instructor ? "" : Member(body, "name", kMaxName, ok);
    const std::string password = Member(body, "password", kMaxSecret, ok);
    const std::string code = instructor ? "" : Member(body, "code", kMaxSecret, ok);
    const std::string newPassword = instructor ? "" : Member(body, "newPassword", kMaxSecret, ok);
    // A code makes this a first login: then newPassword is required and password is ignored. The
    // instructor's code stays empty, so that path is for students only.
    const bool firstLogin = !code.empty();
    if (!ok || (!instructor && name.empty()) || (firstLogin ? newPassword.empty() : password.empty()))
      return respond(Error(400, "Нужны имя и пароль или код · Name and password (or code) wanted"));
    if (firstLogin && (newPassword.size() < kMinPassword || newPassword.size() > kMaxSecret))
      return respond(Error(400, "Пароль: от 8 символов · The password needs at least 8 characters"));
    const std::string who = instructor ? "instructor" : name;
    // The leading byte 1 keeps the instructor's count apart from that of a student called
    // "instructor", whose failed logins would otherwise lock the instructor out.
    const std::string nameKey = instructor ? std::string("\x01instructor") : NameKey(name);
    const auto now = server::RateLimit::Clock::now();
    // Tested before either Take, so a refusal here uses up no attempt. With four checks under way,
    // the fifth login from the address is turned away.
    if (auto busy = checking.find(address); busy != checking.end() && busy->second >= kChecksPerAddress) {
      store->Audit(who, address, "login refused: too many attempts at once from the address", false);
      return respond(Error(429, "Слишком много попыток, подождите · Too many attempts; wait a few minutes"));
    }
    if (!byAddress.Take(address, now)) {
      store->Audit(who, address, "login refused: too many attempts from the address", false);
      return respond(Error(429, "Слишком много попыток, подождите · Too many attempts; wait a few minutes"));
    }
    if (!byName.Take(nameKey, now)) {
      // The name's limit refused this login, so the address is forgiven. Otherwise retries on one
      // blocked name would use up the attempts of everyone sharing the address.
      byAddress.Forgive(address);
      store->Audit(who, address, "login refused: too many attempts for the name", false);
      return respond(Error(429, "Слишком много попыток, подождите · Too many attempts; wait a few minutes"));
    }
    std::optional<Student> student = instructor ? std::nullopt : store->FindStudent(name);
    std::string hash;
    if (instructor) {
      hash = store->Setting("instructor_password");
      if (hash.empty()) {
        // Without a stored password there is nothing to guess, so the attempt is not held against
        // anyone.
        byAddress.Forgive(address);
        byName.Forgive(nameKey);
        return respond(Error(403, "Пароль преподавателя не задан: velmora-server set-instructor-password "
                                  "· No instructor's password is set"));
      }
    } else if (student) {
      hash = firstLogin ? student->codeHash : student->passwordHash;
    }
    // Empty here means an unknown name, a student who has not chosen a password yet, or no stored
    // code. Each still goes through a verification and gets the same 401, so neither the wording
    // nor a quick reply tells which names exist.
    if (hash.empty()) hash = dummyHash;
    const std::string secret = firstLogin ? secrets::NormaliseCode(code) : password;
    // An unknown name carries -1, which the StudentById lookup in `done` is there to turn away
    // even if the verification said yes.
    const int64_t id = instructor ? kInstructor : student ? student->id : -1;
    auto done = [this, respond, who, address, nameKey, id, firstLogin, instructor](bool good,
                                                                                   std::string newHash) {
      // Comes before every return below, so the address gets its slot back whatever the outcome.
      Checked(address);
      // The student is looked up again because the entry may have been removed while the job
      // waited in the queue.
      if (!good || (!instructor && !store->StudentById(id))) {
        store->Audit(who, address, firstLogin ? "first login: wrong code" : "login: wrong password", false);
        return respond(Error(401, "Неверное имя, пароль или код · Wrong name, password or code"));
      }
      std::string error;
      // newHash is empty after a good code only when the hashing gave no result. It must not be
      // stored: an empty passwordHash is what marks a student who has not chosen a password.
      if (firstLogin && (newHash.empty() || !store->SetStudentPassword(id, newHash, error))) {
        store->Audit(who, address, "first login: the password could not be stored", false);
        return respond(Error(503, "Пароль не сохранен, попробуйте еще раз · The password could not be stored; try again"));
      }
      const int seconds = instructor ? kInstructorSessionSeconds : kStudentSessionSeconds;
      // The session is stored before the cookie is sent, and an empty token means it was not
      // stored. The limits are forgiven only after this point.
      const std::string token = store->NewSession(id, std::time(nullptr), seconds);
      if (token.empty()) {
        store->Audit(who, address, "login: the session could not be stored", false);
        return respond(Error(503, "Вход не удался (класс не записывается) · The login could not be recorded"));
      }
      byAddress.Forgive(address);
      byName.Forgive(nameKey);
      store->Audit(who, address, firstLogin ? "first login: password chosen" : "login", true);
      Reply r = Json(200, {{"ok", true}, {"to", instructor ? "/instructor" : "/"}});
      r.headers.push_back({"Set-Cookie", Cookie(instructor ? kInstructorCookie : kStudentCookie, token, seconds)});
      respond(std::move(r));
    };
    const bool queued = hasher.Submit([this, hash, secret, firstLogin, newPassword, done] {
      const bool good = secrets::Verify(hash, secret);
      // The new password is hashed only once the code has proved right, so a wrong code costs one
      // hash and a right one two.
      std::string newHash = good && firstLogin ? secrets::Hash(newPassword) : std::string();
      // Posting brings the result back to the io_context, where the store, the counters and the
      // reply are handled.
      boost::asio::post(ioc, [done, good, newHash = std::move(newHash)] { done(good, newHash); });
    });
    // Counted only when the job was accepted, because a refused job never reaches `done`, which
    // takes the count back.
    if (queued) {
      ++checking[address];
    } else {
      byAddress.Forgive(address);
      byName.Forgive(nameKey);
      respond(Error(503, "Сервер занят, попробуйте через минуту · The server is busy; try again in a minute"));
    }
  }

  // With two checks under way the first call leaves 1 and the second erases the entry. An address
  // that is not in the map is ignored.
  void Checked(const std::string& address) {
    auto it = checking.find(address);
    if (it != checking.end() && --it->second <= 0) checking.erase(it);
  }

  Reply Logout(const Request& req) {
    store->EndSession(CookieValue(req, kStudentCookie));
    store->EndSession(CookieValue(req, kInstructorCookie));
    Reply r = Json(200, {{"ok", true}});
    // Max-Age=0 under the same name and path makes the browser drop the cookie. Ending the
    // sessions in the store is still needed, since a copied token would otherwise go on working.
    for (const char* c : {kStudentCookie, kInstructorCookie})
      r.headers.push_back({"Set-Cookie", Cookie(c, "", 0)});
    return r;
  }

  // --- the dashboard -------------------------------------------------------

  json PaceJson() {
    // The dashboard gets one of three shapes: null for no pace, an object with "error" for an
    // unreadable one, or months with "until", where "" means no end time.
    const pace::Read p = pace::ReadFrom(folder.root);
    if (p.state == pace::State::None) return nullptr;
    if (p.state == pace::State::Unreadable) return {{"error", p.why}};
    return {{"months", p.pace.months}, {"until", p.pace.until ? pace::LocalTimeText(*p.pace.until) : ""}};
  }

  // The instructor's score and which course of a student the exports show.
  course::ScoreRule ScoreRule() {
    // A setting that is missing or does not parse gives the default rule. It is reset after a
    // failed parse because some of its fields may already have been filled.
    course::ScoreRule rule;
    std::string ignored;
    const std::string kept = store->Setting("score");
    if (!kept.empty() && !course::ParseScoreRule(kept, rule, ignored)) rule = {};
    return rule;
  }
  // Everything but "best", an unset value included, counts as the last course.
  Pick GradebookPick() { return store->Setting("gradebook") == "best" ? Pick::Best : Pick::Last; }

  json ScoringJson() {
    const course::ScoreRule r = ScoreRule();
    return {{"profit", r.profit}, {"share", r.share}, {"cash", r.cash}, {"retained", r.retained},
            {"bankrupt", r.bankrupt}, {"pick", GradebookPick() == Pick::Best ? "best" : "last"}};
  }

  Reply SetScoring(const json& body) {
    course::ScoreRule r;
    double* parts[] = {&r.profit, &r.share, &r.cash, &r.retained, &r.bankrupt};
    const char* names[] = {"profit", "share", "cash", "retained", "bankrupt"};
    // `parts` and `names` run in step, so a new part must go at the same place in both and raise
    // the count of 5. All input is checked into the local rule first, so a bad value leaves the
    // stored settings unchanged.
    for (size_t i = 0; i < 5; ++i) {
      auto it = body.find(names[i]);
      if (it == body.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
          std::fabs(it->get<double>()) > 1e6)
        return Error(400, std::string(names[i]) + ": a number from -1000000 to 1000000");
      *parts[i] = it->get<double>();
    }
    auto pick = body.find("pick");
    if (pick == body.end() || !pick->is_string() || (*pick != "last" && *pick != "best"))
      return Error(400, "pick: \"last\" or \"best\"");
    std::string error;
    if (!store->SetSetting("score", course::ScoreRuleText(r), error) ||
        !store->SetSetting("gradebook", pick->get<std::string>(), error))
      return Error(500, "the score could not be stored: " + error);
    store->Audit("instructor", "", "score set", true);
    return Json(200, {{"ok", true}, {"scoring", ScoringJson()}});
  }

  Reply ClassTable() {
    const course::ScoreRule rule = ScoreRule();
    json rows = json::array();
    for (const Student& s : store->Students()) {
      json row = {{"id", s.id}, {"name", s.name}, {"loggedIn", !s.passwordHash.empty()}};
      std::string playing;
      // Looks the game up by the key PlayerFor hands out. The result is "page" for a running game
      // that is watched, "running" for one that is not, and "" for none.
      if (auto host = srv.FindHost(StudentKey(s.id)); host && host->Running())
        playing = host->Watched() ? "page" : "running";
      row["playing"] = playing;
      const course::Collection& c = records.Of(folder.StudentFolder(s));
      row["courses"] = c.courses.size();
      // A student without a course gets a row with courses 0 and none of the keys below, so the
      // dashboard has to cope with their absence.
      if (const course::Found* f = LatestCourse(c)) {
        const course::Header& h = f->course.header;
        row["status"] = course::StatusName(h.status);
        row["statusRu"] = course::StatusNameRu(h.status);
        row["monthsPlayed"] = f->summary.monthsPlayed;
        // A course may have no months yet, and back() on an empty vector is undefined.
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
    return Json(200, {{"students", rows}, {"pace", PaceJson()}, {"notice", store->Setting("notice")},
                      {"scoring", ScoringJson()}});
  }

  // The student's latest course named by "?student=ID" (nothing else), or
  // the refusal to answer with.
  const course::Found* CourseOf(const std::string& query, std::optional<Student>& s, Reply& refusal) {
    // At most 12 digits are let through, which fits a 64-bit number, so stoll below cannot throw.
    // "student=17" leaves "17" after the 8 characters of the key.
    const std::string key = "student=";
    if (query.compare(0, key.size(), key) != 0 || query.size() == key.size() || query.size() > key.size() + 12 ||
        query.find_first_not_of("0123456789", key.size()) != std::string::npos) {
      refusal = Error(400, "student=NUMBER wanted");
      return nullptr;
    }
    s = store->StudentById(std::stoll(query.substr(key.size())));
    if (!s) {
      refusal = Error(404, "no such student");
      return nullptr;
    }
    // The result points into the record cache and is not the caller's to change or free. `refusal`
    // is filled exactly when null is returned.
    const course::Found* f = LatestCourse(records.Of(folder.StudentFolder(*s)));
    if (!f) refusal = Error(404, "Курсов еще нет · No course yet");
    return f;
  }

  Reply Report(const std::string& query) {
    std::optional<Student> s;
    Reply refusal;
    const course::Found* f = CourseOf(query, s, refusal);
    if (!f) return refusal;
    // A copy, because the name from the class list replaces the player's name in the header and
    // the cached record must keep its own.
    course::Course c = f->course;
    c.header.player = s->name;
    // The class beside the student: every student's latest course.
    std::vector<course::Summary> summaries;
    // The student's own course is among these figures; students without a course are left out and
    // do not count as zeros.
    for (const Student& other : store->Students())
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
  Reply Decisions(const std::string& query) {
    std::optional<Student> s;
    Reply refusal;
    const course::Found* f = CourseOf(query, s, refusal);
    if (!f) return refusal;
    const course::Course& c = f->course;
    json months = json::array();
    // Only moves forward, so this relies on both the changes and the course's months being in
    // ascending order.
    size_t at = 0;  // the month entry of the changes being listed
    for (const course::Change& ch : course::DecisionChanges(c)) {
      while (at < c.months.size() && c.months[at].month < ch.month) ++at;
      if (months.empty() || months.back()["month"] != ch.month) {
        // min keeps the index inside the vector when a change belongs to a month after the last
        // entry: with 5 entries and at = 5, entry 4 gives the label.
        const course::Month& e = c.months[std::min(at, c.months.size() - 1)];
        months.push_back({{"month", ch.month},
                          {"label", course::html::MonthLabel(e.year, e.monthOfYear)},
                          {"changes", json::array()}});
      }
      months.back()["changes"].push_back({{"key", ch.key}, {"title", ch.title}, {"from", ch.from}, {"to", ch.to}});
    }
    return Json(200, {{"student", s->name}, {"months", months}});
  }

  Reply Export(bool xlsx, const std::string& query) {
    // The gradebook: one row a student, ranked by the instructor's score; the
    // workbook keeps a sheet for every course of the class.
    const course::ScoreRule rule = ScoreRule();
    // Read once, so that the ranking and the workbook's sheets are built from the same list of
    // students.
    const std::vector<Student> students = store->Students();
    const course::Collection book = Gradebook(folder, students, records, rule, GradebookPick());
    const auto ranked = course::Rank(book, {}, course::Column::Score, false);
    Reply r;
    if (!xlsx) {
      // The whole query must be exactly "style=ru"; anything else gives the RFC 4180 form.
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
    const course::Collection all = ClassCourses(folder, students, records, rule);
    if (!course::WriteWorkbook(path, ranked, course::Rank(all, {}, course::Column::Score, false), error)) {
      store->Audit("instructor", "", "export failed: " + error, false);
      return Error(507, "Выгрузка не записана (место на диске?) · The export could not be written: " + error);
    }
    const platform::ReadOutcome read = platform::ReadWholeFile(path, r.body, kMaxExport);
    // Removed before the outcome of the read is tested, so a failed or oversized read leaves no
    // file behind either.
    unlink(path.c_str());
    if (read != platform::ReadOutcome::Read) return Error(500, "the export could not be read back");
    r.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    r.headers.push_back({"Content-Disposition", "attachment; filename=\"class.xlsx\""});
    return r;
  }

  Reply SetPace(const json& body) {
    std::string error;
    // Missing or null months means "no pace": the file is removed, and one that is already absent
    // (ENOENT) counts as success.
    auto months = body.find("months");
    if (months == body.end() || months->is_null()) {
      if (unlink(folder.PaceFile().c_str()) != 0 && errno != ENOENT)
        return Error(500, std::string("cannot remove the pace: ") + std::strerror(errno));
    } else {
      // The type is tested before the range, so 2.5 or "3" is refused and get<int> below sees only
      // values from 1 to kMaxMonths.
      if (!months->is_number_integer() || *months < 1 || *months > pace::kMaxMonths)
        return Error(400, "months: 1.." + std::to_string(pace::kMaxMonths));
      pace::Pace p;
      p.months = months->get<int>();
      bool ok = true;
      const std::string until = Member(body, "until", 32, ok);
      // Set only by a successful parse, and read only when `until` is not empty, which by then has
      // parsed.
      std::time_t t;
      if (!ok || (!until.empty() && !pace::ParseLocalTime(until, t)))
        return Error(400, "until: YYYY-MM-DD or YYYY-MM-DDTHH:MM");
      if (!until.empty()) p.until = t;
      const std::string text = pace::Format(p);
      if (!platform::ReplaceFile(folder.PaceFile(), text.data(), text.size()))
        return Error(500, "Темп не записан · The pace could not be written in the class folder");
    }
    std::string failed;
    // A failure does not stop the loop, so one bad folder does not keep the pace from the others.
    // The text of the last failure is reported, and the class's own pace file has already changed
    // by then.
    for (const Student& s : store->Students())
      if (!ApplyClassFiles(folder, folder.StudentFolder(s), error)) failed = error;
    store->Audit("instructor", "", "pace set", failed.empty());
    if (!failed.empty()) return Error(500, "Темп не дошел до всех учеников · " + failed);
    return Json(200, {{"ok", true}, {"pace", PaceJson()}});
  }

  Reply SetNotice(const json& body) {
    bool ok = true;
    // The first bound is in bytes: a UTF-8 character takes at most 4, so 200 characters fit in 800
    // bytes. ValidText then applies the limit of 200 itself.
    const std::string text = Member(body, "text", kMaxNotice * 4, ok);
    std::string why;
    if (!ok || !ValidText(text, kMaxNotice, why)) return Error(400, "text: up to " + std::to_string(kMaxNotice) + " characters, one line");
    std::string error;
    if (!store->SetSetting("notice", text, error)) return Error(500, "the message could not be stored: " + error);
    // Told to the running server only after it is stored, so the message on show is one that a
    // restart brings back.
    srv.SetNotice(text);
    return Json(200, {{"ok", true}});
  }
};

Service::Service(boost::asio::io_context& ioc, server::Server& srv, ClassFolder folder,
                 std::unique_ptr<Store> store, ServiceOptions options)
    : impl_(std::make_unique<Impl>(ioc, srv, std::move(folder), std::move(store), options)) {
  // The server does not read the store itself, so the kept message is handed to it at each start.
  srv.SetNotice(impl_->store->Setting("notice"));
}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
Service::~Service() = default;

std::optional<server::Player> Service::PlayerFor(const Request& request, std::string& refusal) {
  auto s = impl_->StudentOf(request);
  if (!s) {
    refusal = "not logged in";
    return std::nullopt;
  }
  return server::Player{StudentKey(s->id), impl_->folder.StudentFolder(*s)};
}

// The same step that SetPace runs for every student, here for one folder.
bool Service::BeforeStart(const std::string& folder, std::string& error) {
  return ApplyClassFiles(impl_->folder, folder, error);
}

// True means the request is taken, though a login may reply later; false leaves it to the caller
// with `respond` not called. The order of the tests matters: public routes come first, then the
// check for the instructor, then the instructor's routes.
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
    // Login receives this wrapped callback as well, so its late replies also carry the header.
    r.headers.push_back({"Cache-Control", "no-store"});
    respond(std::move(r));
  };

  if (path == "/" || path == "/index.html") {
    if (!get) return respond(Error(405, "GET only")), true;
    if (!c.StudentOf(req)) return respond(Redirect("/login.html")), true;
    // The game's page learns that it is a class's, and so has a login to show.
    Reply page = c.Page("index.html");
    // The 6 is the length of "<body>". The status test leaves the 404 reply alone, and a page
    // without the plain tag goes out unchanged.
    if (const size_t at = page.body.find("<body>"); page.status == 200 && at != std::string::npos)
      page.body.replace(at, 6, "<body data-class=\"yes\">");
    respond(std::move(page));
    return true;
  }
  if (path == "/instructor" || path == "/dashboard.html") {
    if (!get) return respond(Error(405, "GET only")), true;
    // One address serves both pages: the dashboard with an instructor's session, the login page
    // without one.
    respond(c.Page(c.IsInstructor(req) ? "dashboard.html" : "instructor.html"));
    return true;
  }
  const bool api = path.rfind("/api/", 0) == 0, instructorPath = path.rfind("/instructor/", 0) == 0;
  // Other paths are not the class's own and go back to the caller unanswered.
  if (!api && !instructorPath) return false;

  // Every change comes from this server's own pages, as JSON.
  json body;
  // These checks stand before the routing, so they cover the logins too. For other methods `body`
  // stays null, which is why each handler that takes it is reached only with `post`.
  if (post) {
    if (!server::OriginAllowed(req[http::field::origin], req[http::field::host]))
      return respond(Error(403, "Origin refused")), true;
    // "application/json" is 16 characters, so a charset after it is accepted. A plain HTML form
    // cannot send this type.
    if (req[http::field::content_type].substr(0, 16) != "application/json")
      return respond(Error(415, "JSON wanted")), true;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the 400 below.
    body = json::parse(req.body(), nullptr, false);
    if (!body.is_object()) return respond(Error(400, "a JSON object wanted")), true;
  }
  // Both logins must stay above the instructor check, since the caller has no session yet.
  if (path == "/api/login" && post) {
    c.Login(body, c.Address(req, peer), false, std::move(respond));
    return true;
  }
  if (path == "/api/instructor/login" && post) {
    c.Login(body, c.Address(req, peer), true, std::move(respond));
    return true;
  }
  if (path == "/api/logout" && post) return respond(c.Logout(req)), true;
  if (path == "/api/me" && get) {
    auto s = c.StudentOf(req);
    respond(s ? Json(200, {{"name", s->name}}) : Error(401, "not logged in"));
    return true;
  }
  // The rest is the instructor's.
  if (!c.IsInstructor(req)) return respond(Error(401, "Нужен вход преподавателя · The instructor's login is needed")), true;
  // From here on the handlers do not check who is asking; a new instructor's route belongs below
  // that test.
  if (path == "/api/instructor/class" && get) return respond(c.ClassTable()), true;
  if (path == "/instructor/report" && get) return respond(c.Report(query)), true;
  if (path == "/api/instructor/decisions" && get) return respond(c.Decisions(query)), true;
  if (path == "/instructor/export.csv" && get) return respond(c.Export(false, query)), true;
  if (path == "/instructor/export.xlsx" && get) return respond(c.Export(true, query)), true;
  if (path == "/api/instructor/pace" && post) return respond(c.SetPace(body)), true;
  if (path == "/api/instructor/message" && post) return respond(c.SetNotice(body)), true;
  if (path == "/api/instructor/score" && post) return respond(c.SetScoring(body)), true;
  // Reached by the instructor for an unknown path and also for a known one with the wrong method.
  // Anyone else has already had a 401.
  respond(Error(404, "not found"));
  return true;
}

}  // namespace classroom
