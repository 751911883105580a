/*
 * Runs the server binary as a command, talks plain HTTP to it over loopback sockets, and reads the
 * class folder and its SQLite database directly. Get and Post both go through Send to RawRequest,
 * which opens a fresh connection for each request, and the login helpers pick the session cookie
 * out of the reply. Take is called before and after a request, and Unchanged compares the two
 * pictures. Failed class setup throws, while a failed connection or query comes back as an
 * ordinary value (status 0, or an error text) that a test's comparison then shows.
 */
#include "tests/classroom/class_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "classroom/class_store.h"
#include "classroom/secrets.h"
#include "platform/spawn.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace classtest {

// Output goes to files instead of pipes, so a child that writes a lot cannot block on a full pipe
// while this process sits in waitpid.
Ran Command(const std::vector<std::string>& args, const std::string& input) {
  char in[] = "/tmp/velmora-class-in-XXXXXX", out[] = "/tmp/velmora-class-out-XXXXXX",
       err[] = "/tmp/velmora-class-err-XXXXXX";
  int inFd = mkostemp(in, O_CLOEXEC), outFd = mkostemp(out, O_CLOEXEC),
      errFd = mkostemp(err, O_CLOEXEC);
  if (inFd < 0 || outFd < 0 || errFd < 0) throw std::runtime_error("no temporary files");
  if (write(inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("cannot write the input");
  // The write left the offset at the end, and the child shares it: without the rewind it would
  // read an empty input.
  lseek(inFd, 0, SEEK_SET);
  platform::SpawnRequest run;
  run.argv = {VELMORA_BINARY_DIR "/server/velmora-server"};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.fds = {{0, inFd}, {1, outFd}, {2, errFd}};
  run.ownGroup = false;
  const platform::Spawned started = platform::Spawn(run);
  if (started.pid < 0) throw std::runtime_error(started.error);
  int status = 0;
  waitpid(started.pid, &status, 0);
  Ran r;
  // A child killed by a signal gives -1, which no real exit status (0 to 255) can equal.
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = testkit::ReadFile(out);
  r.err = testkit::ReadFile(err);
  for (int fd : {inFd, outFd, errFd}) close(fd);
  for (const char* p : {in, out, err}) unlink(p);
  return r;
}

// Trailing newlines go first, so "a\nb\n\n" gives "b"; text without any other newline comes back
// whole.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string Reply::Cookie(const std::string& name) const {
  // The leading line break ties the match to the start of a header line; the name is matched with
  // its case.
  const std::string key = "\r\nSet-Cookie: " + name + "=";
  const size_t at = head.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  // "abc; Path=/" gives "abc". The head is cut before its final blank line, so its last header has
  // no "\r": the search may then return npos, and substr simply takes the rest.
  const std::string value = head.substr(from, head.find_first_of(";\r", from) - from);
  // A cookie set to nothing, as when one is cleared, counts as no cookie.
  return value.empty() ? std::string() : name + "=" + value;
}

Reply RawRequest(unsigned short port, const std::string& request, const std::string& source,
                 std::chrono::milliseconds limit) {
  return RawRequest(port, request, "", source, limit);
}

namespace {

void SendAll(int fd, const std::string& bytes) {
  // send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
  // turns a closed peer into an error instead of a SIGPIPE that would end the test process.
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

// Binding before connecting fixes the address the server sees; the port left at zero lets the
// kernel choose a free one.
int ConnectFrom(unsigned short port, const std::string& source) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(port);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

Reply RawRequest(unsigned short port, const std::string& request, const std::string& then,
                 const std::string& source, std::chrono::milliseconds limit) {
  Reply r;
  const int fd = ConnectFrom(port, source);
  if (fd < 0) return r;
  // The server may answer and close before it has read everything (a header
  // too large): what it said is still read.
  SendAll(fd, request);
  std::string all;
  // With nothing to send later, the step is marked done from the start.
  bool thenSent = then.empty();
  const auto until = std::chrono::steady_clock::now() + limit;
  char buf[8192];
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 200 ms brings the loop back to check the deadline, so a silent server
    // holds it at most about one slice past `limit`.
    if (poll(&p, 1, 200) <= 0) continue;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
    // Searches everything received so far, since the blank line may be split between two reads.
    if (!thenSent && all.find("\r\n\r\n") != std::string::npos) {
      SendAll(fd, then);
      thenSent = true;
    }
  }
  close(fd);
  const size_t end = all.find("\r\n\r\n");
  // Without a blank line `end` is npos: all that came is the head, and the body stays empty.
  r.head = all.substr(0, end);
  r.body = end == std::string::npos ? "" : all.substr(end + 4);
  // In "HTTP/1.1 200 OK" the code is the three characters from index 9, hence at least 12 bytes;
  // otherwise the status stays 0.
  if (all.compare(0, 9, "HTTP/1.1 ") == 0 && all.size() >= 12) r.status = std::stoi(all.substr(9, 3));
  return r;
}

Reply Http::Send(const std::string& method, const std::string& target, const std::string& headers,
                 const std::string& body) const {
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: " + Host() + "\r\n" + headers;
  if (!body.empty()) req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Asking the server to close is what ends the read in RawRequest; a connection kept open would
  // hold each request until the limit.
  return RawRequest(port, req + "Connection: close\r\n\r\n" + body, source);
}

Reply Http::Get(const std::string& target, const std::string& cookie) const {
  return Send("GET", target, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n");
}

Reply Http::Post(const std::string& target, const std::string& json, const std::string& cookie,
                 const std::string& extraHeaders) const {
  std::string headers = "Origin: " + Origin() + "\r\nContent-Type: application/json\r\n" + extraHeaders;
  if (!cookie.empty()) headers += "Cookie: " + cookie + "\r\n";
  return Send("POST", target, headers, json);
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The path is built from tmp_, so tmp_ must stay declared before root_. The folder has to exist
// before its password can be set.
ClassDir::ClassDir() : root_(tmp_.path() + "/class") {
  Ran init = Command({"init", root_});
  if (init.exit != 0) throw std::runtime_error("init: " + init.err);
  Ran pw = Command({"set-instructor-password", root_}, std::string(kInstructorPassword) + "\n");
  if (pw.exit != 0) throw std::runtime_error("set-instructor-password: " + pw.err);
}

std::string ClassDir::AddStudent(const std::string& name) {
  Ran r = Command({"add-student", root_, name});
  if (r.exit != 0) throw std::runtime_error("add-student " + name + ": " + r.err);
  return LastLine(r.out);
}

std::string FirstLogin(const Http& http, const std::string& name, const std::string& code,
                       const std::string& newPassword) {
  return http.Post("/api/login", "{\"name\":" + Quote(name) + ",\"code\":" + Quote(code) +
                                     ",\"newPassword\":" + Quote(newPassword) + "}")
      .Cookie("velmora_student");
}

std::string Login(const Http& http, const std::string& name, const std::string& password) {
  return http.Post("/api/login", "{\"name\":" + Quote(name) + ",\"password\":" + Quote(password) + "}")
      .Cookie("velmora_student");
}

std::string InstructorLogin(const Http& http) {
  return http.Post("/api/instructor/login", "{\"password\":" + Quote(kInstructorPassword) + "}")
      .Cookie("velmora_instructor");
}

std::string Query(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(h);
    return "cannot open " + db;
  }
  sqlite3_busy_timeout(h, 5000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    out = std::string("bad query: ") + sqlite3_errmsg(h);
  } else {
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        if (i) out += '|';
        // NULL adds nothing, so it looks like an empty string: a row (i, 0, NULL) reads "i|0|".
        // The text is fetched before its byte count, which then refers to that same text.
        const unsigned char* t = sqlite3_column_text(s, i);
        if (t) out.append(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, i)));
      }
      out += '\n';
    }
  }
  // The statement goes first, as sqlite3_close refuses a connection that still has one; finalizing
  // null does nothing.
  sqlite3_finalize(s);
  sqlite3_close(h);
  return out;
}

bool Execute(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  // Without the create flag a wrong path fails instead of leaving a new empty database.
  bool ok = sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(h, 5000);
    char* message = nullptr;
    ok = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "%s: %s\n", sql.c_str(), message ? message : sqlite3_errmsg(h));
    sqlite3_free(message);
  }
  sqlite3_close(h);
  return ok;
}

Picture Take(const ClassDir& c) {
  Picture p;
  for (const auto& e : fs::recursive_directory_iterator(c.root())) {
    const std::string rel = fs::relative(e.path(), c.root()).string();
    if (rel.rfind(classroom::kDatabaseName, 0) == 0) continue;  // class.db, -wal, -shm
    if (e.is_directory()) {
      // Folders are entered too, so a new empty one shows as a difference.
      p.files[rel] = "folder";
    } else {
      const std::string bytes = testkit::ReadFile(e.path().string());
      p.files[rel] = std::to_string(bytes.size()) + " " + secrets::TokenDigest(bytes);
    }
  }
  // The fixed order makes equal tables give equal text, and "--" keeps rows of one table from
  // passing for another's.
  p.rows = Query(c.Db(), "SELECT * FROM students ORDER BY id") + "--\n" +
           Query(c.Db(), "SELECT * FROM sessions ORDER BY digest") + "--\n" +
           Query(c.Db(), "SELECT * FROM settings ORDER BY key");
  p.audit = Query(c.Db(), "SELECT id, who, address, event, ok FROM audit ORDER BY id");
  // On an empty log max(id) is NULL, which would read as a blank line and make stoi throw;
  // coalesce gives 0.
  p.lastAudit = std::stoi(Query(c.Db(), "SELECT coalesce(max(id), 0) FROM audit"));
  return p;
}

std::string Unchanged(const ClassDir& c, const Picture& before, const Picture& after) {
  std::string diff;
  for (const auto& [path, what] : before.files) {
    auto it = after.files.find(path);
    if (it == after.files.end()) diff += "gone: " + path + "\n";
    else if (it->second != what) diff += "changed: " + path + "\n";
  }
  for (const auto& [path, what] : after.files)
    if (!before.files.count(path)) diff += "new: " + path + "\n";
  if (before.rows != after.rows) diff += "database rows changed:\n" + before.rows + "\n=>\n" + after.rows + "\n";
  // The earlier log must be a prefix of the later one, so added lines pass while an edited or
  // deleted one is reported.
  if (after.audit.compare(0, before.audit.size(), before.audit) != 0) diff += "audit lines changed\n";
  // Asked of the database as it stands at this call, not of `after`. Query ends each row with a
  // newline, hence "0\n"; an error text from it also lands in the diff.
  const std::string granted = Query(c.Db(), "SELECT count(*) FROM audit WHERE ok != 0 AND id > " +
                                                std::to_string(before.lastAudit));
  if (granted != "0\n") diff += "audit lines granting something: " + granted;
  return diff;
}

Tmpfs::Tmpfs(const std::string& at, size_t bytes) : at_(at) {
  if (geteuid() != 0) {
    why_ = "not root";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  mounted_ = mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) why_ = std::string("mount: ") + std::strerror(errno);
}

Tmpfs::~Tmpfs() {
  // A lazy unmount detaches the folder even while files in it are still open.
  if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

bool Tmpfs::ReadOnly() {
  // A remount replaces the mount's flags, so those from the constructor are repeated to keep them.
  return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

bool FoundInFiles(const std::string& folder, const std::string& text) {
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && testkit::ReadFile(e.path().string()).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace classtest
