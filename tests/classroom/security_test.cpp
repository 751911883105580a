// Requests the class server must refuse, each leaving the class folder as it
// was: other people's and made-up sessions, paths out of the folders served,
// bad form fields, oversized and malformed requests, the instructor's pages
// for others, cross-site requests; and a flood of logins.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "classroom/secrets.h"
#include "tests/classroom/class_fixture.h"
#include "tests/classroom/two_students.h"
#include "tests/server/server_fixture.h"

namespace {

using namespace classtest;

// Each line ends in CRLF, so more header lines can be appended directly. Origin and Cookie are
// left out on purpose: the game cases add their own, right or wrong. Being a char array, it has to
// be wrapped in std::string where it follows another literal.
constexpr char kUpgrade[] =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

// A class of two logged in, the instructor too, and one session that has
// expired (its row kept, as it is until the next login clears it).
struct LoggedIn : TwoStudents {
  // Member initialisers run after the TwoStudents base is built, so http can already be used here.
  std::string instructor = InstructorLogin(http);
  // The token itself is kept because the cookie has to carry it; the database row gets only its
  // digest.
  std::string expiredToken = secrets::NewToken();

  // Writes the row straight into the database: student 1, created at 1000 and expired at 2000,
  // long before any present clock time. The token is therefore known to the server, and only its
  // age can get it refused.
  LoggedIn() {
    Execute(c.Db(), "INSERT INTO sessions (digest, who, created, expires) VALUES ('" +
                        secrets::TokenDigest(expiredToken) + "', 1, 1000, 2000)");
  }
};

// One request and the status it must get. The login table leaves method, target and headers empty,
// because its loop picks the address itself and sends only the body.
struct Case {
  const char* what;
  std::string method, target, headers, body;
  int status;
};

// Sends every row of two tables between two pictures of the class folder, checks each status, and
// then compares the pictures. The sessions are tried again at the end, so a refusal that logged
// someone out would show as well.
TEST(ClassSecurity, RefusedRequestsChangeNothing) {
  LoggedIn t;
  ASSERT_NE("", t.a);
  ASSERT_NE("", t.b);
  ASSERT_NE("", t.instructor);
  const std::string origin = "Origin: " + t.http.Origin() + "\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  // A correct Origin and content type together, so that a POST row built on it is refused for the
  // reason it names and not for a missing header.
  const std::string post = origin + json;
  auto cookie = [](const std::string& c) { return "Cookie: " + c + "\r\n"; };
  const std::string student = cookie(t.a), teacher = cookie(t.instructor);
  // Well formed but in no session row, so it has to fail at the lookup. The short, long and
  // capital tokens below are wrong in their shape instead.
  const std::string forged = cookie("velmora_student=" + secrets::NewToken());
  const std::string expired = cookie("velmora_student=" + t.expiredToken);
  // A student's token under the instructor's cookie name.
  const std::string disguised = cookie("velmora_instructor=" + t.a.substr(t.a.find('=') + 1));

  // A row normally spoils one thing in a request that is otherwise in order, so its status points
  // at one check. The raw NUL target gives its length, 29, because a plain literal would end at
  // the NUL: 28 characters come before it. Two rows expect 200, the export with a junk query and
  // the GET with a body; they are here because they too must leave the folder unchanged.
  std::vector<Case> cases = {
      // Sessions that are not one.
      {"forged cookie", "GET", "/api/me", forged, "", 401},
      {"expired cookie", "GET", "/api/me", expired, "", 401},
      {"token too short", "GET", "/api/me", cookie("velmora_student=abc"), "", 401},
      {"token too long", "GET", "/api/me", cookie("velmora_student=" + secrets::NewToken() + "0"), "", 401},
      {"token in capitals", "GET", "/api/me", cookie("velmora_student=" + std::string(64, 'A')), "", 401},
      {"token with a path", "GET", "/api/me", cookie("velmora_student=../../class.db"), "", 401},
      {"token with a quote", "GET", "/api/me", cookie("velmora_student=' OR 1=1 --"), "", 401},
      {"game: no cookie", "GET", "/play", origin + kUpgrade, "", 403},
      {"game: forged cookie", "GET", "/play", origin + kUpgrade + forged, "", 403},
      {"game: expired cookie", "GET", "/play", origin + kUpgrade + expired, "", 403},
      {"game: the instructor's cookie", "GET", "/play", origin + kUpgrade + teacher, "", 403},
      // Cross-site: the game and every change want this server's own Origin.
      {"game: foreign Origin", "GET", "/play", "Origin: http://evil.example\r\n" + std::string(kUpgrade) + student, "", 403},
      {"game: no Origin", "GET", "/play", kUpgrade + student, "", 403},
      {"game: Origin null", "GET", "/play", "Origin: null\r\n" + std::string(kUpgrade) + student, "", 403},
      {"game: another port", "GET", "/play", "Origin: http://127.0.0.1:1\r\n" + std::string(kUpgrade) + student, "", 403},
      {"login: foreign Origin", "POST", "/api/login", "Origin: http://evil.example\r\n" + json,
       "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}", 403},
      {"login: no Origin", "POST", "/api/login", json, "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}", 403},
      {"login: Origin null", "POST", "/api/login", "Origin: null\r\n" + json,
       "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}", 403},
      {"logout: foreign Origin", "POST", "/api/logout", "Origin: http://evil.example\r\n" + json + student, "{}", 403},
      {"pace: foreign Origin", "POST", "/api/instructor/pace", "Origin: http://evil.example\r\n" + json + teacher,
       "{\"months\":3}", 403},
      {"message: no Origin", "POST", "/api/instructor/message", json + teacher, "{\"text\":\"hi\"}", 403},
      // Paths out of the folders served.
      {"the database", "GET", "/class.db", student, "", 404},
      {"up and the database", "GET", "/../class.db", student, "", 404},
      {"encoded", "GET", "/%2e%2e/class.db", student, "", 404},
      {"double-encoded", "GET", "/%252e%252e/class.db", student, "", 404},
      {"backslashes", "GET", "/..\\..\\class.db", student, "", 404},
      {"encoded backslashes", "GET", "/..%5c..%5cclass.db", student, "", 404},
      {"NUL", "GET", "/index.html%00/../../class.db", student, "", 404},
      {"a student's folder", "GET", "/students/s2/PLAYER.DAT", student, "", 404},
      {"the dashboard's page escaped", "GET", "/dashboard%2Ehtml", student, "", 404},
      {"up from the API", "GET", "/api/../../class.db", teacher, "", 404},
      {"up from the instructor's", "GET", "/instructor/../../class.db", teacher, "", 404},
      {"encoded up from the instructor's", "GET", "/instructor/%2e%2e/%2e%2e/class.db", teacher, "", 404},
      {"report: up", "GET", "/instructor/report?student=../1", teacher, "", 400},
      {"report: encoded", "GET", "/instructor/report?student=%2e%2e%2f1", teacher, "", 400},
      {"report: NUL", "GET", "/instructor/report?student=1%00", teacher, "", 400},
      {"report: raw NUL", "GET", std::string("/instructor/report?student=1\0", 29), teacher, "", 400},
      {"report: negative", "GET", "/instructor/report?student=-1", teacher, "", 400},
      {"report: two", "GET", "/instructor/report?student=1&student=2", teacher, "", 400},
      {"report: empty", "GET", "/instructor/report?student=", teacher, "", 400},
      {"report: overlong", "GET", "/instructor/report?student=" + std::string(40, '9'), teacher, "", 400},
      {"report: no one", "GET", "/instructor/report?student=999", teacher, "", 404},
      {"export: junk query", "GET", "/instructor/export.csv?style=../../x", teacher, "", 200},
      // The instructor's pages and API for anyone else.
      {"class table, no cookie", "GET", "/api/instructor/class", "", "", 401},
      {"class table, a student", "GET", "/api/instructor/class", student, "", 401},
      {"class table, disguised", "GET", "/api/instructor/class", disguised, "", 401},
      {"report, a student", "GET", "/instructor/report?student=1", student, "", 401},
      {"csv, no cookie", "GET", "/instructor/export.csv", "", "", 401},
      {"csv, a student", "GET", "/instructor/export.csv", student, "", 401},
      {"xlsx, a student", "GET", "/instructor/export.xlsx", student, "", 401},
      {"xlsx, forged", "GET", "/instructor/export.xlsx", cookie("velmora_instructor=" + secrets::NewToken()), "", 401},
      {"pace, a student", "POST", "/api/instructor/pace", post + student, "{\"months\":3}", 401},
      {"pace, no cookie", "POST", "/api/instructor/pace", post, "{\"months\":null}", 401},
      {"message, a student", "POST", "/api/instructor/message", post + student, "{\"text\":\"hi\"}", 401},
      // The instructor's form fields.
      {"pace: a path", "POST", "/api/instructor/pace", post + teacher, "{\"months\":\"../1\"}", 400},
      {"pace: too many", "POST", "/api/instructor/pace", post + teacher, "{\"months\":73}", 400},
      {"pace: none", "POST", "/api/instructor/pace", post + teacher, "{\"months\":0}", 400},
      {"pace: a fraction", "POST", "/api/instructor/pace", post + teacher, "{\"months\":1.5}", 400},
      {"pace: until a path", "POST", "/api/instructor/pace", post + teacher,
       "{\"months\":3,\"until\":\"../../etc/passwd\"}", 400},
      {"pace: until NUL", "POST", "/api/instructor/pace", post + teacher,
       "{\"months\":3,\"until\":\"2030-01-01\\u0000x\"}", 400},
      {"pace: until no date", "POST", "/api/instructor/pace", post + teacher, "{\"months\":3,\"until\":\"2030-13-45\"}", 400},
      {"message: NUL", "POST", "/api/instructor/message", post + teacher, "{\"text\":\"a\\u0000b\"}", 400},
      {"message: two lines", "POST", "/api/instructor/message", post + teacher, "{\"text\":\"a\\nb\"}", 400},
      {"message: an escape", "POST", "/api/instructor/message", post + teacher, "{\"text\":\"\\u001b[2J\"}", 400},
      {"message: overlong", "POST", "/api/instructor/message", post + teacher,
       "{\"text\":\"" + std::string(201, 'x') + "\"}", 400},
      {"message: not text", "POST", "/api/instructor/message", post + teacher, "{\"text\":[1]}", 400},
      // Malformed and oversized requests.
      {"huge header", "GET", "/api/me", student + "X-Big: " + std::string(9000, 'a') + "\r\n", "", 431},
      {"many cookies", "GET", "/api/me", "Cookie: " + std::string(9000, ';') + "\r\n", "", 431},
      {"huge body", "POST", "/api/login", post + "Content-Length: 100000\r\n", "", 413},
      {"bad JSON", "POST", "/api/login", post, "{\"name\":", 400},
      {"JSON not an object", "POST", "/api/login", post, "[\"Анна\",\"anna-pass-1\"]", 400},
      {"deep JSON", "POST", "/api/login", post, std::string(2000, '[') + std::string(2000, ']'), 400},
      {"wrong content type", "POST", "/api/login", origin + "Content-Type: text/plain\r\n",
       "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}", 415},
      {"a form", "POST", "/api/login", origin + "Content-Type: application/x-www-form-urlencoded\r\n",
       "name=Анна&password=anna-pass-1", 415},
      {"chunked junk", "POST", "/api/login", post + "Transfer-Encoding: chunked\r\n", "zz\r\njunk\r\n", 400},
      {"GET with a body", "GET", "/api/me", student + "Content-Length: 3\r\n", "abc", 200},
      {"unknown method", "DELETE", "/api/me", student, "", 401},
  };
  // Login fields, from an address of their own so that the limit of attempts
  // per address does not reach the others.
  const std::vector<Case> logins = {
      {"name: a path", "", "", "", "{\"name\":\"../s1\",\"password\":\"anna-pass-1\"}", 401},
      {"name: the folder", "", "", "", "{\"name\":\"s1\",\"password\":\"anna-pass-1\"}", 401},
      {"name: NUL", "", "", "", "{\"name\":\"Анна\\u0000\",\"password\":\"anna-pass-1\"}", 401},
      {"name: control", "", "", "", "{\"name\":\"\\u0001Анна\",\"password\":\"anna-pass-1\"}", 401},
      {"name: overlong", "", "", "", "{\"name\":\"" + std::string(5000, 'x') + "\",\"password\":\"p\"}", 413},
      {"name: 161 bytes", "", "", "", "{\"name\":\"" + std::string(161, 'x') + "\",\"password\":\"p\"}", 400},
      {"name: not text", "", "", "", "{\"name\":{\"$ne\":1},\"password\":\"anna-pass-1\"}", 400},
      {"name: SQL", "", "", "", "{\"name\":\"Анна' --\",\"password\":\"x\"}", 401},
      {"password: overlong", "", "", "", "{\"name\":\"Анна\",\"password\":\"" + std::string(200, 'p') + "\"}", 400},
      {"code: a path", "", "", "", "{\"name\":\"Борис\",\"code\":\"../../class.db\",\"newPassword\":\"boris-pass-9\"}", 401},
      {"code: NUL", "", "", "", "{\"name\":\"Борис\",\"code\":\"\\u0000\",\"newPassword\":\"boris-pass-9\"}", 401},
      {"no password", "", "", "", "{\"name\":\"Анна\"}", 400},
      {"instructor: wrong", "", "", "", "{\"password\":\"guess-guess\"}", 401},
  };
  // A copy of the client, so that changing its source leaves t.http sending from where it did.
  Http other = t.http;
  other.source = "127.0.0.9";
  // Taken after the logins and the expired row of LoggedIn, which write to the database
  // themselves; any earlier and they would count as changes made by the refused requests.
  const Picture before = Take(t.c);
  for (const Case& k : cases) {
    // Send passes the row's headers as they stand, which is how a row can leave out Origin or
    // claim a body length it does not send.
    Reply r = t.http.Send(k.method, k.target, k.headers, k.body);
    EXPECT_EQ(k.status, r.status) << k.what << "\n" << r.head << "\n" << r.body.substr(0, 200);
    // A SQLite database file begins with these words, so this catches class.db being served
    // whatever the status says.
    EXPECT_FALSE(r.Has("SQLite format")) << k.what;
    EXPECT_FALSE(r.Has("Set-Cookie")) << k.what;
  }
  for (const Case& k : logins) {
    // The row's label chooses the address: one that starts with "instructor" goes to the
    // instructor's login, the others to the students'. Renaming a row can therefore change what it
    // tests.
    const bool instructor = std::string(k.what).rfind("instructor", 0) == 0;
    // Post is given no headers, so it must add this server's Origin and the JSON type itself: the
    // table above gets 403 or 415 without them, and these rows expect to reach the checks of the
    // fields.
    Reply r = other.Post(instructor ? "/api/instructor/login" : "/api/login", k.body);
    EXPECT_EQ(k.status, r.status) << k.what << "\n" << r.body.substr(0, 200);
    EXPECT_FALSE(r.Has("Set-Cookie")) << k.what;
  }
  // Unchanged answers with a text that is empty when nothing differs, so a failure prints the
  // difference itself.
  EXPECT_EQ("", Unchanged(t.c, before, Take(t.c)));
  // Everyone's sessions still stand, and the server serves.
  EXPECT_TRUE(t.http.Get("/api/me", t.a).Has("Анна"));
  EXPECT_TRUE(t.http.Get("/api/me", t.b).Has("Борис"));
  EXPECT_EQ(200, t.http.Get("/api/instructor/class", t.instructor).status);
}

// Statuses of many wrong logins sent at once from `threads` threads, each
// from its address given by `source(i)`, for the name given by `name(i)`.
std::map<int, int> Flood(const Http& http, int attempts, int threads,
                         const std::function<std::string(int)>& source,
                         const std::function<std::string(int)>& name) {
  // Written by all the threads under the mutex, and read without it only after they have been
  // joined.
  std::map<int, int> statuses;
  std::mutex m;
  // Hands out the attempt numbers. next++ gives each number to one thread only, so every attempt
  // from 0 to attempts - 1 is made once. Each thread also takes one number past the end before it
  // stops: 150 attempts on 64 threads leave the counter at 214.
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < attempts; i = next++) {
        // Each attempt has its own copy, since the source differs by attempt and the threads share
        // the one passed in. The callbacks source and name are called from several threads at
        // once, so they must not change shared state without a lock.
        Http h = http;
        h.source = source(i);
        // Sent before the lock is taken; under the lock the attempts would go one at a time and
        // there would be no flood.
        const int status = h.Post("/api/login", "{\"name\":" + Quote(name(i)) + ",\"password\":\"wrong-wrong\"}").status;
        std::lock_guard<std::mutex> lock(m);
        ++statuses[status];
      }
    });
  // The threads hold references to this function's locals and arguments, so all of them must end
  // before it returns.
  for (auto& th : pool) th.join();
  return statuses;
}

// For the printed lines: 5 answers of 401 and 25 of 429 come out as "401 x5 429 x25 ".
std::string Text(const std::map<int, int>& statuses) {
  std::string s;
  for (auto [status, n] : statuses) s += std::to_string(status) + " x" + std::to_string(n) + " ";
  return s;
}

// Three floods run against one server, in an order that matters: a burst from one address, a
// steady flood from the same address, then many addresses for one name. The limits carry over from
// one stage to the next, and the counts of sessions at the end depend on exactly which logins got
// in.
TEST(ClassSecurity, ALoginFloodIsHeldAndOtherStudentsStillLogIn) {
  // Declared before the server, so it is destroyed after it: the folder outlives the process that
  // works in it.
  ClassDir c;
  // The order of adding gives the students their numbers, 1 to 3, which the query on the sessions
  // expects further down.
  const std::string codeA = c.AddStudent("Анна"), codeB = c.AddStudent("Борис"), codeV = c.AddStudent("Вера");
  servertest::ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  ASSERT_NE("", FirstLogin(http, "Анна", codeA, "anna-pass-1"));
  ASSERT_NE("", FirstLogin(http, "Борис", codeB, "boris-pass-1"));
  ASSERT_NE("", FirstLogin(http, "Вера", codeV, "vera-pass-1"));
  // Each student has one session by now, from the first login; the comparison at the end starts
  // from there.
  const Picture before = Take(c);

  // From one address, many names at once: the attempts beyond a few at a
  // time are refused at once, so another student still logs in.
  std::map<int, int> burst;
  // These are set by this thread while the flood thread writes burst, so burst must not be read
  // until the join.
  std::chrono::milliseconds during{0};
  int duringStatus = 0;
  {
    // 64 threads share 150 attempts, and each attempt uses another name, so the limit per name
    // does not come into it: what holds them back is the limit per address.
    std::thread flood([&] {
      burst = Flood(http, 150, 64, [](int) { return "127.0.0.7"; },
                    [](int i) { return "guess" + std::to_string(i); });
    });
    // A head start, so that the login below meets a burst already under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    duringStatus = http.Post("/api/login", "{\"name\":\"Вера\",\"password\":\"vera-pass-1\"}").status;
    during = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    flood.join();
  }
  std::printf("a burst from one address: %s; another student's login meanwhile: %d in %lld ms\n",
              Text(burst).c_str(), duringStatus, static_cast<long long>(during.count()));
  // The time is only recorded, not checked, as it depends on the machine; the test requires the
  // login to succeed, not to be quick.
  RecordProperty("login_during_flood_ms", static_cast<int>(during.count()));
  // count tells whether a status occurred at all, 0 or 1, not how often; unlike the brackets below
  // it adds no entry to the map.
  EXPECT_EQ(0, burst.count(200));
  EXPECT_EQ(0, burst.count(503)) << "the queue of hashing filled";
  // (0: closed at once, past the connections one address may hold)
  EXPECT_EQ(150, burst[0] + burst[401] + burst[429]);
  EXPECT_GT(burst[429], 0);  // how many depends on how fast the hashing is
  EXPECT_EQ(200, duringStatus);
  // Then a steady flood from that address: past the limit per address every
  // attempt is refused, the right password too.
  std::map<int, int> steady = Flood(http, 40, 3, [](int) { return "127.0.0.7"; },
                                    [](int i) { return "guess" + std::to_string(i); });
  std::printf("a steady flood from one address: %s\n", Text(steady).c_str());
  EXPECT_EQ(0, steady.count(200));
  // At most 30 failures go through before an address is held, so at least 10 of these 40 must be
  // refused even if the burst had left nothing on its account.
  EXPECT_GE(steady[429], 40 - 30);
  Http flooder = http;
  flooder.source = "127.0.0.7";
  // The same name and password succeed from another address on the last line of this test, so the
  // refusal here is due to the address alone.
  EXPECT_EQ(429, flooder.Post("/api/login", "{\"name\":\"Борис\",\"password\":\"boris-pass-1\"}").status);

  // For one name from many addresses: past the limit per name, an address
  // that failed for it is refused, and a new one gets one attempt per few
  // seconds; the owner, from an address that has not failed, gets in.
  const auto nameFloodStart = std::chrono::steady_clock::now();
  std::map<int, int> name = Flood(http, 30, 6, [](int i) { return "127.0.1." + std::to_string(i + 1); },
                                  [](int) { return "Анна"; });
  const auto nameFloodSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - nameFloodStart).count();
  std::printf("flood for one name: %s in %lld s\n", Text(name).c_str(), static_cast<long long>(nameFloodSeconds));
  EXPECT_EQ(0, name.count(200));
  // Five failures pass before the name is guarded, then one new address at once and one more for
  // each full 5 seconds. A flood lasting 12 seconds may so reach the password check 5 + 1 + 2 = 8
  // times.
  EXPECT_LE(name[401], 5 + 1 + nameFloodSeconds / 5);
  // Every attempt was answered, either as a wrong password or as one too many; none was dropped or
  // failed in another way.
  EXPECT_EQ(30, name[401] + name[429]);
  Http failed = http;
  // The address of attempt 0, the first number handed out in the flood. The audit check below
  // looks for a refusal from this same address.
  failed.source = "127.0.1.1";
  EXPECT_EQ(429, failed.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}").status)
      << "an address that failed for the name";
  Http fresh = http;
  // Outside the flood's 127.0.1.x, so nothing has failed from here yet.
  fresh.source = "127.0.2.1";
  Reply owner = fresh.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}");
  // The flood may have just used the turn given to new addresses, and then the owner is told to
  // wait 5 seconds. Only that answer is tried again, and only once; a 429 with another wait goes
  // on to the check below and fails it.
  if (owner.status == 429 && owner.Has("Retry-After: 5")) {  // as the page does: after the wait it was told
    std::this_thread::sleep_for(std::chrono::seconds(5));
    owner = fresh.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}");
  }
  EXPECT_EQ(200, owner.status) << owner.head << owner.body;
  // The refusals are in the audit log.
  const std::string audit = Query(c.Db(), "SELECT who, address, event, ok FROM audit");
  EXPECT_NE(std::string::npos, audit.find("|127.0.0.7|login refused: too many attempts from the address|0"));
  EXPECT_NE(std::string::npos, audit.find("Анна|127.0.1.1|login refused: too many attempts for the name|0")) << audit;

  // Nothing changed on disk but what the logins of Вера and Анна wrote: a
  // session each and their audit lines.
  const Picture after = Take(c);
  // The logins write to the database, so the other files must be identical.
  EXPECT_EQ(before.files, after.files);
  const char* kSessionsBy = "SELECT who, count(*) FROM sessions GROUP BY who ORDER BY who";
  // Анна has her first login and the one after the flood, Вера her first and the one during the
  // burst. Борис has only his first, as his right password was refused from the flooding address.
  // His last login below would make it two, so this check has to come before it.
  EXPECT_EQ("1|2\n2|1\n3|2\n", Query(c.Db(), kSessionsBy));
  // Only successes later than the first picture are listed, in the order they happened: Вера
  // during the burst, then Анна.
  EXPECT_EQ("Вера|login\nАнна|login\n", Query(c.Db(), "SELECT who, event FROM audit WHERE ok != 0 AND id > " +
                                                        std::to_string(before.lastAudit)));
  // Only the text before the first "--" is compared. Were there none, find would give npos and
  // substr the whole text, so the check would become stricter, not empty.
  EXPECT_EQ(before.rows.substr(0, before.rows.find("--")), after.rows.substr(0, after.rows.find("--")));

  // Other names are not held, from a new address.
  EXPECT_EQ(200, fresh.Post("/api/login", "{\"name\":\"Борис\",\"password\":\"boris-pass-1\"}").status);
}

}  // namespace
