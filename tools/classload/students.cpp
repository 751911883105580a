/*
 * Plays a class of simulated users against a running game server and times its answers. Play
 * builds one Run, whose io_context drives the Students, the optional Instructor and the Probe
 * chain on the calling thread; Lock runs on a second thread and signals through atomics. A Student
 * goes from login to the WebSocket, where a Ready leads through OnReady and Decide to one key sent
 * by SendNext after a pause. Students finish in End, and the last one makes Run::StudentDone
 * cancel the remaining timers, so the io_context runs out of work and Play returns.
 */
#include "tools/classload/students.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <atomic>
#include <sqlite3.h>
#include <thread>

#include "platform/cp866.h"
#include "platform/headless.h"
#include "platform/stream_protocol.h"

namespace classload {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using json = nlohmann::json;

namespace {

constexpr char kStudentCookie[] = "velmora_student";
constexpr char kInstructorCookie[] = "velmora_instructor";
// Bounds a whole Exchange from connect to the end of the response, and also the login sent on a
// kept connection.
constexpr auto kHttpTimeout = std::chrono::seconds(30);
// A busy server (429, 503, a refused connection) is asked again, as a student
// would click again, a few seconds later.
constexpr int kMaxLoginTries = 40;
// Seconds, drawn afresh for each retry. With 40 tries there are at most 39 pauses, so a student
// gives up after 39 to 156 seconds of waiting plus the time of the requests.
constexpr double kRetryMin = 1.0, kRetryMax = 4.0;
// Esc presses allowed to get back to the main screen before the student is lost.
constexpr int kMaxEscapes = 12;
// Caps the failure texts kept in Results; the counters go on rising after that.
constexpr size_t kMaxExamples = 12;
// A class's student comes past the title straight to a new game as their own
// player: from the choice of environment to the main screen, the first one.
constexpr const char* kNewGame = "Enter Enter";
// Six Downs from the top of the menu, then two Enters. SendNext types these one at a time, each
// after the game is ready again.
constexpr const char* kSaveAndExit = "Home Down Down Down Down Down Down Enter Enter";
constexpr int kDepartments = 7, kReports = 10;
constexpr size_t kHistory = 40;
constexpr char kByItself[] = "(a page came by itself)";

std::vector<platform::Key> Keys(const std::string& script) { return platform::ScriptKeys(script); }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Columns count from 1 and `to` is included. The result is UTF-8, so its length in bytes can
// exceed the number of cells.
std::string Cells(const platform::Page& page, int row, int from = 1, int to = platform::kCols) {
  std::string s;
  for (int c = from; c <= to; ++c) cp866::AppendUtf8(s, cp866::ToUnicode(page.at(row, c).ch));
  return s;
}

// Searches bytes of UTF-8 in UTF-8, so the text may stand anywhere in the row but must lie within
// that one row.
bool Has(const platform::Page& page, int row, const char* utf8) {
  return Cells(page, row).find(utf8) != std::string::npos;
}

bool AtEnvironments(const platform::Page& page) { return Has(page, 23, "Выберите файл с деловой средой"); }

// A row without the blanks and the frame's double bars at its ends.
std::string Trimmed(std::string s) {
  // The bar takes three bytes in UTF-8, so it is compared and cut as a string, not as one char.
  const std::string bar = "║";
  // Blanks and bars may alternate, so passes repeat until one removes nothing: "║ A ║ " loses a
  // blank and a bar in the first pass, a blank in the second, and leaves "║ A".
  for (bool more = true; more;) {
    more = false;
    if (!s.empty() && s.back() == ' ') s.pop_back(), more = true;
    if (s.size() >= bar.size() && s.compare(s.size() - bar.size(), bar.size(), bar) == 0)
      s.resize(s.size() - bar.size()), more = true;
  }
  // `from` never passes the end of the string, which compare() requires; at the end it sees an
  // empty rest and the loop stops.
  size_t from = 0;
  for (bool more = true; more;) {
    more = false;
    if (from < s.size() && s[from] == ' ') ++from, more = true;
    if (s.compare(from, bar.size(), bar) == 0) from += bar.size(), more = true;
  }
  return s.substr(from);
}

// Names a key for the history in a failure's text. Any key not listed here becomes "a letter", so
// the text does not tell which one it was.
const char* KeyName(const platform::Key& k) {
  switch (k.scan) {
    case platform::scan::kEnter:
      return "Enter";
    case platform::scan::kEsc:
      return "Esc";
    case platform::scan::kHome:
      return "Home";
    case platform::scan::kDown:
      return "Down";
    case platform::scan::kRight:
      return "Right";
    default:
      return "a letter";
  }
}

// The main screen with nothing over it: its title, its first command, its prompt.
bool AtMainScreen(const platform::Page& page) {
  // Three separate rows must match, so a window covering any of these texts makes this false, and
  // Decide then presses Esc.
  return Has(page, 2, "ГЛАВНОЕ МЕНЮ") && Has(page, 6, "Переход к след.месяцу") &&
         Has(page, 19, "Выберите нужное действие");
}

// The month the main screen's corner shows ("АПР 96").
std::string MonthLabel(const platform::Page& page) { return Cells(page, 2, 1, 21); }

// Returns the pair "name=value" without its attributes, ready to be sent back in a Cookie header:
// "velmora_student=abc; Path=/" gives "velmora_student=abc". Returns "" if the cookie is not set.
std::string CookieFrom(const http::response<http::string_body>& res, const std::string& name) {
  // Beast keeps fields of the same name next to each other, so the loop may stop at the first
  // field with another name.
  for (auto it = res.find(http::field::set_cookie);
       it != res.end() && it->name() == http::field::set_cookie; ++it) {
    std::string_view v = it->value();
    // The size check comes first because v[name.size()] is read; the '=' keeps a longer name with
    // the same beginning from matching.
    if (v.size() > name.size() && v.substr(0, name.size()) == name && v[name.size()] == '=')
      return std::string(v.substr(0, v.find(';')));
  }
  return {};
}

http::request<http::string_body> Request(http::verb verb, const std::string& host,
                                         const std::string& target, const std::string& cookie,
                                         const std::string& body) {
  // 11 is Beast's notation for HTTP/1.1.
  http::request<http::string_body> r{verb, target, 11};
  r.set(http::field::host, host);
  r.set(http::field::origin, "http://" + host);
  if (!cookie.empty()) r.set(http::field::cookie, cookie);
  if (verb == http::verb::post) r.set(http::field::content_type, "application/json");
  // Asks the server to close after the answer, which suits an Exchange; WaitAtLogin turns this
  // back on for its own request.
  r.keep_alive(false);
  r.body() = body;
  // Must follow the body, because it works out Content-Length from it.
  r.prepare_payload();
  return r;
}

using Response = http::response<http::string_body>;
using HttpDone = std::function<void(beast::error_code, const Response&, double ms)>;

// One HTTP request on a connection of its own, bounded in time.
class Exchange : public std::enable_shared_from_this<Exchange> {
 public:
  explicit Exchange(net::io_context& ioc) : socket_(ioc), timer_(ioc) {}

  // The handlers hold the object through shared_from_this, so the caller may drop its pointer at
  // once. The clock starts before the socket is opened, so the time given to `done` includes
  // connecting.
  void Go(const tcp::endpoint& to, const std::optional<net::ip::address>& from,
          http::request<http::string_body> req, HttpDone done) {
    req_ = std::move(req);
    done_ = std::move(done);
    t0_ = Clock::now();
    beast::error_code ec;
    socket_.open(to.protocol(), ec);
    // Port 0 lets the system choose a free port on the given address.
    if (!ec && from) socket_.bind({*from, 0}, ec);
    // A failed open or bind calls `done` before Go returns.
    if (ec) return Finish(ec);
    timer_.expires_after(kHttpTimeout);
    // The timeout does not report by itself: closing the socket makes the pending operation
    // complete with an error, and that handler calls Finish.
    timer_.async_wait([self = shared_from_this()](beast::error_code e) {
      if (e) return;
      beast::error_code ignored;
      self->socket_.close(ignored);
    });
    socket_.async_connect(to, [self = shared_from_this()](beast::error_code e) {
      if (e) return self->Finish(e);
      http::async_write(self->socket_, self->req_, [self](beast::error_code e2, size_t) {
        if (e2) return self->Finish(e2);
        http::async_read(self->socket_, self->buf_, self->res_,
                         [self](beast::error_code e3, size_t) { self->Finish(e3); });
      });
    });
  }

 private:
  // The single way out, for success and failure alike; `ec` tells the caller whether `res_` means
  // anything.
  void Finish(beast::error_code ec) {
    timer_.cancel();
    beast::error_code ignored;
    socket_.close(ignored);
    if (!done_) return;
    // Moved out and cleared before the call, so `done` runs at most once and whatever it captured
    // is released afterwards.
    HttpDone done = std::move(done_);
    done_ = nullptr;
    done(ec, res_, Ms(Clock::now() - t0_));
  }

  tcp::socket socket_;
  net::steady_timer timer_;
  http::request<http::string_body> req_;
  Response res_;
  beast::flat_buffer buf_;
  HttpDone done_;
  Clock::time_point t0_;
};

class Student;
class Instructor;

// State shared by the students, the instructor and the lock thread. They hold plain references to
// it, so it must outlive them; Play keeps it until the io_context has finished and the thread is
// joined.
struct Run {
  // The first member, hence destroyed last, after the timers and sockets that were made on it.
  net::io_context ioc;
  const PlayOptions& o;
  tcp::endpoint server;
  std::string host;  // as the browser names it in Host and Origin
  Results r;
  // Students started and not yet ended; at zero StudentDone winds up the run.
  int running = 0;
  std::vector<std::shared_ptr<Student>> students;
  std::shared_ptr<Instructor> instructor;
  net::steady_timer deadline{ioc};
  // Set by the thread that locks the database while it holds the lock.
  std::atomic<bool> locked{false};
  // Raised before `locked` is set, so a Probe that sees the lock also sees its number.
  std::atomic<int> lockCount{0};
  net::steady_timer probe{ioc};
  // The lock for which the wrong password was last sent; when it differs from lockCount, a new
  // lock has begun.
  int probedLock = 0;
  // Tells a Probe whose wait had already completed when the timer was cancelled not to start
  // another round.
  bool stopped = false;

  explicit Run(const PlayOptions& options) : o(options) {}
  void Note(const std::string& what) {
    if (r.examples.size() < kMaxExamples) r.examples.push_back(what);
  }
  void StudentDone();
};

// A timer whose earlier waits are void once a new one is set.
class Alarm {
 public:
  explicit Alarm(net::io_context& ioc) : timer_(ioc) {}
  // `self` must own this Alarm: the handler uses a plain `this`, and the captured pointer is what
  // keeps it alive. One Alarm holds one wait, so an owner with two independent waits needs two.
  template <class Self>
  void After(double seconds, const std::shared_ptr<Self>& self, std::function<void()> then) {
    // Cancelling a timer cannot recall a handler that is already queued, so each wait remembers
    // its number. If a first wait took 1 and a second made it 2, the first finds 1 != 2 and does
    // nothing.
    const unsigned g = ++generation_;
    timer_.expires_after(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    timer_.async_wait([this, g, self, then = std::move(then)](beast::error_code ec) {
      if (!ec && g == generation_) then();
    });
  }
  void Cancel() {
    // Voids a queued handler too, which timer_.cancel() alone would not do.
    ++generation_;
    timer_.cancel();
  }

 private:
  net::steady_timer timer_;
  unsigned generation_ = 0;
};

class Student : public std::enable_shared_from_this<Student> {
 public:
  // The generator is seeded from the run's seed and the index, for example 1 * 1000003 + 2 =
  // 1000005, so students differ while each one's sequence of draws repeats for the same seed.
  // run.server must be set before this, as the body reads it.
  Student(Run& run, int index, Account account)
      : run_(run),
        index_(index),
        account_(std::move(account)),
        rng_(run.o.seed * 1000003u + static_cast<uint64_t>(index)),
        alarm_(run.ioc),
        ws_(run.ioc),
        password_("load-" + std::to_string(run.o.seed) + "-" + std::to_string(index) + "-pass") {
    // Each student from an address of their own, as in a classroom (the
    // server limits logins per address); all of 127.0.0.0/8 is this machine.
    const auto server = run.server.address();
    if (server.is_v4() && server.to_v4().is_loopback())
      from_ = net::ip::make_address_v4(static_cast<net::ip::address_v4::uint_type>(
          (127u << 24) | ((1u + static_cast<unsigned>(index) / 254u) << 8) |
          (1u + static_cast<unsigned>(index) % 254u)));
  }

  void Start() {
    // Counted here and not in the alarm's handler: Play starts the whole class before it runs the
    // io_context, so `running` cannot reach zero while some are still to begin.
    ++run_.running;
    alarm_.After(Uniform(0, run_.o.stagger), shared_from_this(), [this] {
      if (index_ < run_.o.waiters)
        WaitAtLogin();
      else
        Login();
    });
  }

  // The session cookie once logged in ("" before).
  const std::string& cookie() const { return cookie_; }
  const Account& account() const { return account_; }
  const std::optional<net::ip::address>& from() const { return from_; }

  // Does nothing to a student who has already ended, since Fail checks that, so it may be called
  // on the whole class.
  void Abort(const std::string& why) { Fail(run_.r.timedOut, why); }

 private:
  // Moves forward only, in this order. It decides whether a page may stand in for a Ready and
  // whether the end of the game is a success.
  enum class Phase { kLogin, kOpening, kTitle, kPlay, kExit };
  struct Step {
    platform::Key key;
    // Marks the Enter that advances the month, so its time goes to monthMs and not to keyMs.
    bool month = false;
  };

  double Uniform(double a, double b) {
    // An empty or reversed range gives its lower argument without drawing, since the distribution
    // requires a <= b; equal limits thus make a fixed pause.
    if (b <= a) return a;
    return std::uniform_real_distribution<double>(a, b)(rng_);
  }
  // Both ends are included.
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }

  void Login() {
    // LoginAfterWait counts in the same field, so OnLogin's limit covers both ways of logging in.
    ++tries_;
    const json body = {
        {"name", account_.name}, {"code", account_.code}, {"newPassword", password_}};
    auto ex = std::make_shared<Exchange>(run_.ioc);
    ex->Go(run_.server, from_, Request(http::verb::post, run_.host, "/api/login", "", body.dump()),
           [self = shared_from_this()](beast::error_code ec, const Response& res, double ms) {
             self->OnLogin(ec, res, ms);
           });
  }

  // The login page is opened on a connection kept alive, as a browser keeps
  // it, and left there; after the pause the login goes on that connection if
  // it is still open, or on a new one once the server has closed it.
  void WaitAtLogin() {
    // Not an Exchange, because that closes its socket after one answer, while this one has to stay
    // open through the pause.
    kept_ = std::make_shared<tcp::socket>(run_.ioc);
    beast::error_code ec;
    kept_->open(run_.server.protocol(), ec);
    if (!ec && from_) kept_->bind({*from_, 0}, ec);
    if (ec) return Fail(run_.r.socketsLost, "socket: " + ec.message());
    kept_->async_connect(run_.server, [self = shared_from_this()](beast::error_code e) {
      // The time limit may end the student while an operation is pending, so each handler checks
      // this before it goes on.
      if (self->done_) return;
      if (e) return self->Fail(self->run_.r.socketsLost, "connect: " + e.message());
      // async_write only refers to the request, so the handler shares its ownership until the
      // write is over.
      auto req = std::make_shared<http::request<http::string_body>>(
          Request(http::verb::get, self->run_.host, "/login.html", "", ""));
      req->keep_alive(true);
      http::async_write(*self->kept_, *req, [self, req](beast::error_code e2, size_t) {
        if (self->done_) return;
        if (e2) return self->Fail(self->run_.r.socketsLost, "the login page: " + e2.message());
        http::async_read(*self->kept_, self->keptBuf_, self->keptRes_, [self](beast::error_code e3, size_t) {
          if (self->done_) return;
          if (e3 || self->keptRes_.result_int() != 200)
            return self->Fail(self->run_.r.refused, "the login page: " +
                                                        (e3 ? e3.message() : std::to_string(self->keptRes_.result_int())));
          // Set before the pause, so that a close by the server during it is noticed.
          self->WatchKept();
          self->alarm_.After(self->run_.o.waitAtLogin, self, [self] { self->LoginAfterWait(); });
        });
      });
    });
  }

  // Notices the server's end of the kept connection (it sends nothing else).
  void WatchKept() {
    kept_->async_read_some(net::buffer(keptByte_), [self = shared_from_this()](beast::error_code e, size_t) {
      // An aborted read comes from our own cancel or close and says nothing about the server.
      if (e && e != net::error::operation_aborted) self->keptClosed_ = true;
    });
  }

  void LoginAfterWait() {
    ++run_.r.waited;
    // The server closed the connection during the pause, so the login takes the ordinary way, on a
    // new one.
    if (keptClosed_) {
      kept_.reset();
      return Login();
    }
    // Still open: the login goes on it, as a browser sends it.
    beast::error_code ignored;
    // Ends WatchKept's pending read, which could otherwise take the first byte of the login's
    // answer.
    kept_->cancel(ignored);
    ++tries_;
    const json body = {{"name", account_.name}, {"code", account_.code}, {"newPassword", password_}};
    auto req = std::make_shared<http::request<http::string_body>>(
        Request(http::verb::post, run_.host, "/api/login", "", body.dump()));
    // Leaves out the pause and the connecting, unlike the times an Exchange reports.
    const auto t0 = Clock::now();
    // No Exchange guards this request, so the student's own alarm bounds it; Fail then closes the
    // connection.
    alarm_.After(static_cast<double>(kHttpTimeout.count()), shared_from_this(), [this] {
      Fail(run_.r.refused, "the login on the login page's connection was never answered");
    });
    http::async_write(*kept_, *req, [self = shared_from_this(), req, t0](beast::error_code e, size_t) {
      if (self->done_) return;
      if (e) return self->Fail(self->run_.r.socketsLost, "the login page's connection: " + e.message());
      // Still holds the login page; Beast expects an empty message to read into.
      self->keptRes_ = {};
      http::async_read(*self->kept_, self->keptBuf_, self->keptRes_, [self, t0](beast::error_code e2, size_t) {
        if (self->done_) return;
        // Must come before OnLogin, which may set this same alarm for a retry; cancelling
        // afterwards would void the retry.
        self->alarm_.Cancel();
        self->OnLogin(e2, self->keptRes_, Ms(Clock::now() - t0));
      });
    });
  }

  // Takes the answers of both ways of logging in. A network error, 429 or 503 is retried through
  // Login; another status, such as 401, fails at once, as does the last allowed try.
  void OnLogin(beast::error_code ec, const Response& res, double ms) {
    if (done_) return;
    if (!ec && res.result_int() == 200) {
      cookie_ = CookieFrom(res, kStudentCookie);
      if (cookie_.empty()) return Fail(run_.r.refused, "login answered without a session cookie");
      // The time of the successful try alone, without the earlier tries and the pauses between
      // them.
      run_.r.loginMs.push_back(ms);
      return OpenGame();
    }
    const unsigned status = ec ? 0 : res.result_int();
    if ((ec || status == 429 || status == 503) && tries_ < kMaxLoginTries) {
      ++run_.r.loginRetries;
      alarm_.After(Uniform(kRetryMin, kRetryMax), shared_from_this(), [this] { Login(); });
      return;
    }
    Fail(run_.r.refused,
         "login refused: " + (ec ? ec.message() : std::to_string(status) + " " + res.body()));
  }

  void OpenGame() {
    phase_ = Phase::kOpening;
    // Taken before connecting, so startMs covers the connection, the handshake and the wait for
    // the first page.
    opened_ = Clock::now();
    beast::error_code ec;
    // The TCP socket is opened by hand so that it can be bound to the student's address before
    // connecting.
    auto& socket = ws_.next_layer();
    socket.open(run_.server.protocol(), ec);
    if (!ec && from_) socket.bind({*from_, 0}, ec);
    if (ec) return Fail(run_.r.socketsLost, "socket: " + ec.message());
    socket.async_connect(run_.server, [self = shared_from_this()](beast::error_code e) {
      if (self->done_) return;
      if (e) return self->Fail(self->run_.r.socketsLost, "connect: " + e.message());
      // A key goes out at once, as the server's frames do.
      beast::error_code ignored;
      self->ws_.next_layer().set_option(tcp::no_delay(true), ignored);
      const std::string origin = "http://" + self->run_.host, cookie = self->cookie_;
      // Must be set before the handshake, whose request it completes with the Origin and the
      // session cookie.
      self->ws_.set_option(
          websocket::stream_base::decorator([origin, cookie](websocket::request_type& req) {
            req.set(http::field::origin, origin);
            req.set(http::field::cookie, cookie);
          }));
      self->ws_.async_handshake(self->run_.host, "/play", [self](beast::error_code e2) {
        if (self->done_) return;
        if (e2)
          return self->Fail(self->run_.r.refused, "the game's socket refused: " + e2.message());
        self->ws_.binary(true);
        self->phase_ = Phase::kTitle;
        self->starting_ = true;
        self->actionsLeft_ = self->Pick(1, 2);
        // Stays set through the title, since a page alone does not touch the alarm; the first
        // OnReady that has a key to send replaces it.
        self->alarm_.After(static_cast<double>(self->run_.o.stuck.count()), self,
                           [self] { self->Fail(self->run_.r.stuck, "no first page"); });
        self->Read();
      });
    });
  }

  // Keeps one read pending at a time: the next starts after the messages of the last have been
  // handled.
  void Read() {
    ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (self->done_) return;
      if (ec) return self->Lost(ec);
      const std::string data = beast::buffers_to_string(self->buf_.data());
      self->buf_.consume(self->buf_.size());
      std::vector<stream::Message> messages;
      // Each WebSocket message must hold whole protocol messages; no remainder is carried over to
      // the next one.
      if (stream::Split(data, messages) != data.size())
        return self->Fail(self->run_.r.lostTrack, "a frame that is not whole messages");
      for (const auto& m : messages) {
        self->OnMessage(m);
        // A message may have ended the student and closed the socket, so neither the remaining
        // messages nor another read may follow.
        if (self->done_) return;
      }
      self->Read();
    });
  }

  // Both the read and the write can report the same break; Fail counts the first report and
  // ignores the second.
  void Lost(beast::error_code ec) {
    if (ec == websocket::error::closed)
      Fail(run_.r.socketsLost, "the server closed the game's socket (code " +
                                   std::to_string(ws_.reason().code) + " " +
                                   std::string(ws_.reason().reason) +
                                   (notice_.empty() ? ")" : "; its last notice: " + notice_ + ")"));
    else
      Fail(run_.r.socketsLost, "the game's socket broke: " + ec.message());
  }

  void OnMessage(const stream::Message& m) {
    const auto now = Clock::now();
    switch (m.kind) {
      case stream::Kind::kPage:
        if (!stream::ApplyPage(page_, m.body)) return Fail(run_.r.lostTrack, "a malformed page");
        // The first page of the game ends the start time that OpenGame began.
        if (starting_) {
          starting_ = false;
          run_.r.startMs.push_back(Ms(now - opened_));
        }
        // The first page after a key counts as its answer; later pages drawn for the same key add
        // no time.
        if (keyPending_) {
          keyPending_ = false;
          (monthKey_ ? run_.r.monthMs : run_.r.keyMs).push_back(Ms(now - sent_));
          // Judged when the page arrives, not when the key was sent. The time is in keyMs as well.
          if (!monthKey_ && run_.locked) run_.r.lockedKeyMs.push_back(Ms(now - sent_));
        } else if (!history_.empty() && history_.back() != kByItself) {
          // Runs of unasked pages leave one entry, and none is made before the first key.
          history_.push_back(kByItself);
        }
        // The screen after the title comes with no Ready of its own.
        if (phase_ == Phase::kTitle && (AtEnvironments(page_) || AtMainScreen(page_))) OnReady();
        break;
      case stream::Kind::kReady:
        // The game is ready again without having drawn anything: the key is counted, but has no
        // time to record.
        if (keyPending_) {
          keyPending_ = false;
          ++run_.r.keysWithoutPage;
        }
        OnReady();
        break;
      case stream::Kind::kGameOver:
        // Two zero bytes are a normal end, a success only after the save-and-exit keys were
        // planned. The length is given because the literal would otherwise end at its first zero.
        if (phase_ == Phase::kExit && m.body == std::string("\0\0", 2)) return Finish();
        // A first byte of 1 means a signal whose number is the second byte, so {1, 11} reads "by
        // signal 11"; a body of another size is reported as exit code -1.
        return Fail(
            run_.r.gamesEnded,
            std::string("the game ended ") +
                (m.body.size() == 2 && m.body[0] == 1
                     ? "by signal " + std::to_string(static_cast<int>(m.body[1]))
                     : "with exit code " +
                           std::to_string(m.body.size() == 2 ? static_cast<int>(m.body[1]) : -1)) +
                " in month " + std::to_string(monthsDone_ + 1));
      case stream::Kind::kNotice:
        notice_ = m.body;
        break;
      default:
        break;  // the bell, the end
    }
  }

  void OnReady() {
    // A plan under way is continued without looking at the screen; a new one is made when the last
    // key of the old has been answered.
    if (plan_.empty()) Decide();
    // Decide may have failed the student, or left the plan empty because the title is still
    // showing; then the next page or Ready tries again.
    if (done_ || plan_.empty()) return;
    // Setting the alarm also ends the wait for an answer. A second Ready during the pause restarts
    // it, so still one key is sent.
    alarm_.After(Uniform(run_.o.thinkMin, run_.o.thinkMax), shared_from_this(),
                 [this] { SendNext(); });
  }

  void Push(const std::string& script, bool month = false) {
    for (const auto& k : Keys(script)) plan_.push_back({k, month});
  }

  // What a student does next, from what the screen shows.
  void Decide() {
    // Reached when the last exit key was answered with a Ready instead of the end of the game.
    if (phase_ == Phase::kExit)
      return Fail(run_.r.lostTrack, "the game still waits after \"Сохранение и выход\"");
    if (phase_ == Phase::kTitle) {
      // The title goes by itself after a few seconds; a key typed as it goes
      // would land on the next screen, so the student waits for it: the
      // choice of environment, or the main screen when the class has set one.
      if (AtEnvironments(page_)) {
        phase_ = Phase::kPlay;
        return Push(kNewGame);
      }
      // Still the title: no key is planned, and the alarm set in OpenGame goes on running.
      if (!AtMainScreen(page_)) return;
      phase_ = Phase::kPlay;
    }
    if (!AtMainScreen(page_)) {
      // Counts decisions in a row away from the main screen: twelve give an Esc, the thirteenth
      // fails. monthPending_ is left alone, so a month that ends in other screens is still checked
      // once they are closed.
      if (++escapes_ > kMaxEscapes)
        return Fail(run_.r.lostTrack, "the main screen did not come back (\"" +
                                          Trimmed(Cells(page_, 2)) +
                                          "\"); the last keys: " + History());
      return Push("Esc");
    }
    escapes_ = 0;
    if (monthPending_) {
      monthPending_ = false;
      // The changed label is the proof that the month went by; one that stays the same would
      // otherwise be counted as played.
      if (MonthLabel(page_) == labelBefore_)
        return Fail(run_.r.lostTrack, "the month did not advance");
      ++monthsDone_;
      ++run_.r.monthsPlayed;
      actionsLeft_ = Pick(1, 2);
    }
    // Checked after the pending month has been counted, so with months = 12 the exit follows the
    // twelfth change of the label.
    if (monthsDone_ >= run_.o.months) {
      phase_ = Phase::kExit;
      return Push(kSaveAndExit);
    }
    if (actionsLeft_ > 0) {
      --actionsLeft_;
      // A department, a report or the summaries; each is left with Esc.
      const int what = Pick(0, 9);
      // Starting from Home makes the Downs count from the same place whatever was selected before.
      // With what = 3 and two Downs drawn, the script is "Home Right Down Down Enter".
      std::string keys = "Home";
      if (what < 5) {
        keys += " Right";
        for (int d = Pick(0, kDepartments - 1); d > 0; --d) keys += " Down";
      } else if (what < 9) {
        keys += " Down Down Down Down Down Enter";
        for (int r = Pick(0, kReports - 1); r > 0; --r) keys += " Down";
      } else {
        keys += " Down Enter";
      }
      return Push(keys + " Enter");
    }
    // Must be read before the Enter goes out, while the screen still shows the old month.
    labelBefore_ = MonthLabel(page_);
    monthPending_ = true;
    Push("Home");
    // Pushed apart from Home so that this key alone carries the month mark.
    Push("Enter", true);
  }

  void SendNext() {
    if (done_ || plan_.empty()) return;
    const Step s = plan_.front();
    plan_.pop_front();
    // The last keys and the screens they were typed on, to tell a lost student's way.
    history_.push_back(std::string(KeyName(s.key)) + " on \"" + Trimmed(Cells(page_, 2)) + " / " +
                       Trimmed(Cells(page_, 23)) + "\"");
    if (history_.size() > kHistory) history_.pop_front();
    // A member, not a local, because async_write refers to these bytes until the write is over.
    out_.clear();
    stream::Append(out_, stream::Kind::kKeys, stream::KeysBody({s.key}));
    // Describes the key now in flight for OnMessage, which files the time of its answer by these
    // fields.
    keyPending_ = true;
    monthKey_ = s.month;
    sent_ = Clock::now();
    ++run_.r.keys;
    ws_.async_write(net::buffer(out_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec && !self->done_) self->Lost(ec);
    });
    // A page does not stop this wait; the next OnReady does, so the game must both draw and become
    // ready in time.
    alarm_.After(static_cast<double>(run_.o.stuck.count()), shared_from_this(), [this] {
      Fail(run_.r.stuck,
           "no answer to a key within " + std::to_string(run_.o.stuck.count()) + " s");
    });
  }

  std::string History() const {
    std::string h;
    for (const auto& k : history_) h += (h.empty() ? "" : ", ") + k;
    return h;
  }

  void Finish() {
    if (done_) return;
    ++run_.r.finished;
    End();
  }

  // `counter` is the field of Results for this kind of failure. The first cause wins, so a student
  // adds to one counter at most and never both fails and finishes.
  void Fail(int& counter, const std::string& why) {
    if (done_) return;
    ++counter;
    run_.Note(account_.name + ": " + why);
    End();
  }

  void End() {
    // Set first, since closing the sockets makes pending handlers run with an error, and they must
    // find the student done. A login still in flight in an Exchange is not stopped; its late
    // answer is ignored by OnLogin.
    done_ = true;
    alarm_.Cancel();
    beast::error_code ignored;
    ws_.next_layer().close(ignored);
    if (kept_) kept_->close(ignored);
    // Last, because it may stop the rest of the run.
    run_.StudentDone();
  }

  Run& run_;
  int index_;
  Account account_;
  std::shared_ptr<tcp::socket> kept_;  // the login page's connection, while it waits
  beast::flat_buffer keptBuf_;
  Response keptRes_;
  char keptByte_[1];
  bool keptClosed_ = false;
  std::mt19937_64 rng_;
  Alarm alarm_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buf_;
  std::string password_, cookie_, out_, notice_;
  std::optional<net::ip::address> from_;
  int tries_ = 0;
  bool done_ = false;
  Phase phase_ = Phase::kLogin;
  platform::Page page_;
  // Keys decided on and not yet sent; an empty plan is what makes OnReady call Decide.
  std::deque<Step> plan_;
  // starting_ lasts until the first page, keyPending_ until a key's first page or Ready.
  // monthPending_ lasts longer, until the main screen is back and the label has been compared.
  bool starting_ = false, keyPending_ = false, monthKey_ = false, monthPending_ = false;
  Clock::time_point opened_, sent_;
  int escapes_ = 0, monthsDone_ = 0, actionsLeft_ = 0;
  std::string labelBefore_;
  std::deque<std::string> history_;
};

// The instructor with the dashboard open: the class table fetched every few seconds.
class Instructor : public std::enable_shared_from_this<Instructor> {
 public:
  explicit Instructor(Run& run) : run_(run), alarm_(run.ioc) {}

  void Start() {
    const json body = {{"password", run_.o.instructorPassword}};
    auto ex = std::make_shared<Exchange>(run_.ioc);
    ex->Go(run_.server, std::nullopt,
           Request(http::verb::post, run_.host, "/api/instructor/login", "", body.dump()),
           [self = shared_from_this()](beast::error_code ec, const Response& res, double) {
             self->cookie_ = ec ? "" : CookieFrom(res, kInstructorCookie);
             // A failed login is counted once and not retried; no table or export is then fetched
             // in this run.
             if (self->cookie_.empty()) {
               ++self->run_.r.dashboardFailures;
               self->run_.Note("the instructor's login failed");
               return;
             }
             // The table and the export run as two independent chains, each on its own alarm.
             self->Next();
             self->NextExport();
           });
  }

  void Stop() {
    // Covers a fetch in flight, which no alarm can cancel: when it completes, Next or NextExport
    // sees this and plans nothing more.
    stopped_ = true;
    alarm_.Cancel();
    exportAlarm_.Cancel();
  }

 private:
  void Next() {
    if (stopped_) return;
    // Planned after the previous answer, so polls of the table never overlap. With 5 seconds set
    // and answers taking 2, one starts about every 7.
    alarm_.After(run_.o.dashboardEvery, shared_from_this(), [this] { Poll(); });
  }
  void Poll() {
    Fetch("/api/instructor/class", "the class table", run_.r.dashboardMs, &Instructor::Next);
  }

  void NextExport() {
    if (stopped_ || run_.o.exportEvery <= 0) return;
    exportAlarm_.After(run_.o.exportEvery, shared_from_this(), [this] { Export(); });
  }
  void Export() {
    Fetch("/instructor/export.xlsx", "the export", run_.r.exportMs, &Instructor::NextExport);
  }

  // One GET of the instructor's: its time goes to `times`, a failure is counted
  // and noted under `what`; either way `then` plans the next one.
  void Fetch(const char* target, const char* what, std::vector<double>& times,
             void (Instructor::*then)()) {
    // `times` refers to a vector in Run::r, which lives until the io_context has finished, so the
    // handler may add to it later.
    auto ex = std::make_shared<Exchange>(run_.ioc);
    ex->Go(run_.server, std::nullopt, Request(http::verb::get, run_.host, target, cookie_, ""),
           [self = shared_from_this(), what, &times, then](beast::error_code ec,
                                                           const Response& res, double ms) {
             // Failures of the table and of the export share one counter; the noted text tells
             // them apart.
             if (ec || res.result_int() != 200) {
               ++self->run_.r.dashboardFailures;
               self->run_.Note(std::string(what) + ": " +
                               (ec ? ec.message() : std::to_string(res.result_int())));
             } else {
               times.push_back(ms);
             }
             (self.get()->*then)();
           });
  }

  Run& run_;
  Alarm alarm_;
  Alarm exportAlarm_{run_.ioc};
  std::string cookie_;
  bool stopped_ = false;
};

// While the database is locked: a logged-in student's page now and then, and
// one wrong password a lock (its audit line waits for the lock).
void Probe(Run& run) {
  if (run.stopped) return;
  // Looks every 200 ms whether the lock is held. A page still unanswered does not hold back the
  // next, so several may be under way during one lock.
  run.probe.expires_after(std::chrono::milliseconds(200));
  run.probe.async_wait([&run](beast::error_code ec) {
    if (ec || run.stopped) return;
    if (run.locked) {
      // The first student with a cookie will do, even one who has finished, since the cookie is
      // kept.
      std::shared_ptr<Student> who;
      for (auto& s : run.students)
        if (!s->cookie().empty()) {
          who = s;
          break;
        }
      if (who) {
        auto page = std::make_shared<Exchange>(run.ioc);
        page->Go(run.server, std::nullopt, Request(http::verb::get, run.host, "/", who->cookie(), ""),
                 [&run](beast::error_code e, const Response& res, double ms) {
                   // Failed pages are neither timed nor counted here.
                   if (!e && res.result_int() == 200) run.r.lockedPageMs.push_back(ms);
                 });
        // The page is fetched each round, the wrong password sent once a lock; its answer is not
        // looked at.
        if (run.probedLock != run.lockCount) {
          run.probedLock = run.lockCount;
          const json body = {{"name", who->account().name}, {"password", "not-the-password"}};
          auto wrong = std::make_shared<Exchange>(run.ioc);
          wrong->Go(run.server, std::nullopt, Request(http::verb::post, run.host, "/api/login", "", body.dump()),
                    [](beast::error_code, const Response&, double) {});
        }
      }
    }
    // Called from the timer's handler, so the rounds do not nest on the stack.
    Probe(run);
  });
}

// Holds the class database's write lock now and then, as a backup or the
// instructor's sqlite3 would.
void Lock(Run& run, const std::atomic<bool>& stop, int& failures) {
  // Sleeps in steps of 20 ms so that the end of the run is noticed soon, even while the lock is
  // held.
  auto sleep = [&stop](double seconds) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!stop && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  while (!stop) {
    sleep(run.o.lockEvery);
    if (stop) break;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error and does not make an empty database.
    // This failure ends the locking for the rest of the run.
    if (sqlite3_open_v2(run.o.database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      ++failures;
      // SQLite may hand out a handle even when opening fails, and it has to be closed.
      sqlite3_close(db);
      return;
    }
    // Waits up to ten seconds for another writer to finish before BEGIN counts as a failure; after
    // such a failure the loop tries again.
    sqlite3_busy_timeout(db, 10000);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until a statement
    // needed it.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      ++failures;
    } else {
      ++run.lockCount;
      run.locked = true;
      sleep(run.o.lockFor);
      // Cleared before the COMMIT releases the lock, so no answer that arrives after the release
      // is filed as locked.
      run.locked = false;
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
  }
}

void Run::StudentDone() {
  // The last student to end cancels whatever would keep the io_context busy: the deadline, the
  // probe and the instructor's alarms. The lock thread is stopped later, by Play.
  if (--running > 0) return;
  deadline.cancel();
  stopped = true;
  probe.cancel();
  if (instructor) instructor->Stop();
}

}  // namespace

Results Play(const PlayOptions& options, const std::vector<Account>& accounts) {
  Run run(options);
  // Set before the students are made, whose constructor reads it. make_address throws if the text
  // is not a numeric address.
  run.server = tcp::endpoint(net::ip::make_address(options.address), options.port);
  const bool v6 = run.server.address().is_v6();
  // An IPv6 address needs brackets in front of the port, as in "[::1]:8080".
  run.host =
      (v6 ? "[" + options.address + "]" : options.address) + ":" + std::to_string(options.port);
  for (size_t i = 0; i < accounts.size(); ++i)
    run.students.push_back(std::make_shared<Student>(run, static_cast<int>(i), accounts[i]));
  for (auto& s : run.students) s->Start();
  if (options.dashboardEvery > 0 && !options.instructorPassword.empty()) {
    run.instructor = std::make_shared<Instructor>(run);
    run.instructor->Start();
  }
  run.deadline.expires_after(options.limit);
  // Ending the students is enough to stop the run, since the last of them triggers StudentDone.
  run.deadline.async_wait([&run](beast::error_code ec) {
    if (ec) return;
    for (auto& s : run.students) s->Abort("the time limit came first");
  });
  std::atomic<bool> stopLocking{false};
  int lockFailures = 0;
  std::thread locker;
  if (options.lockFor > 0 && !options.database.empty()) {
    locker = std::thread([&] { Lock(run, stopLocking, lockFailures); });
    Probe(run);
  }
  // Returns once no timer, socket or request is left pending.
  run.ioc.run();
  stopLocking = true;
  // Joined before lockFailures, a plain int written by that thread, is read, and before the Run it
  // refers to goes away.
  if (locker.joinable()) locker.join();
  run.r.locks = run.lockCount;
  run.r.lockFailures = lockFailures;
  // `run.r` is a member and not a local of its own, so without the move it would be copied.
  return std::move(run.r);
}

}  // namespace classload
