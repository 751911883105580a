// Which paths, Hosts and Origins the server takes, and its command line.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/options.h"
#include "server/web_rules.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(WebRules, PathsStayInsideTheServedFolder) {
  testkit::TempDir tmp;
  fs::create_directories(tmp.path() + "/web/sub");
  std::ofstream(tmp.path() + "/web/index.html") << "i";
  std::ofstream(tmp.path() + "/web/sub/a.js") << "a";
  std::ofstream(tmp.path() + "/web/.hidden") << "h";  // hidden files that exist
  std::ofstream(tmp.path() + "/web/sub/.env") << "e";
  // Lies next to the served folder and really exists, so a path that got out would find a file and
  // fail the test, instead of being refused merely as missing.
  std::ofstream(tmp.path() + "/secret.txt") << "s";
  fs::create_symlink(tmp.path() + "/secret.txt", tmp.path() + "/web/link.txt");
  const std::string root = tmp.path() + "/web";
  struct Case {
    const char* target;
    const char* file;  // relative to root; null: refused
  };
  // "/sub%2fa.js" must succeed, which shows that escapes are decoded; the encoded dots and slashes
  // further down therefore have to be judged after decoding. "/index.html?x=1" shows that the
  // query is no part of the file name.
  const Case cases[] = {
      {"/", "index.html"},
      {"/index.html?x=1", "index.html"},
      {"/sub/a.js", "sub/a.js"},
      {"/sub%2fa.js", "sub/a.js"},
      {"/../secret.txt", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/sub/%2E%2E/%2e%2e/secret.txt", nullptr},
      {"/sub/..%2f..%2fsecret.txt", nullptr},
      {"/..%5csecret.txt", nullptr},
      {"/link.txt", nullptr},  // a link that leads out
      {"/.hidden", nullptr},
      {"/sub/.env", nullptr},
      {"/sub/%2eenv", nullptr},
      {"//index.html", nullptr},
      {"/sub/", nullptr},
      {"/index.html%00", nullptr},
      {"/%", nullptr},
      {"/%g0", nullptr},
      {"index.html", nullptr},
      {"", nullptr},
      {"/sub", nullptr},  // a folder
  };
  for (const auto& c : cases) {
    auto got = server::ResolveStatic(root, c.target);
    if (c.file) {
      ASSERT_TRUE(got.has_value()) << c.target;
      // The expected path is made canonical because the temporary folder may itself be reached
      // through a link, and the resolved path is compared as text.
      EXPECT_EQ(fs::canonical(root + "/" + c.file).string(), *got) << c.target;
    } else {
      EXPECT_FALSE(got.has_value()) << c.target << " gave " << got.value_or("");
    }
  }
}

TEST(WebRules, HostsAndOrigins) {
  // A server on the loopback address also answers to localhost, in either case of letters, but
  // only with its own port: 8866 passes and 8867 does not.
  const auto hosts = server::HostsFor("127.0.0.1", 8866);
  EXPECT_TRUE(server::HostAllowed("127.0.0.1:8866", hosts));
  EXPECT_TRUE(server::HostAllowed("LOCALHOST:8866", hosts));
  EXPECT_FALSE(server::HostAllowed("evil.example:8866", hosts));  // a rebound name
  EXPECT_FALSE(server::HostAllowed("127.0.0.1:8867", hosts));
  EXPECT_FALSE(server::HostAllowed("", hosts));
  EXPECT_TRUE(server::HostAllowed("[::1]:80", server::HostsFor("::1", 80)));
  // Listening on all addresses leaves no fixed list of names to compare with, so any name is
  // taken.
  EXPECT_TRUE(server::HostAllowed("any.name:80", server::HostsFor("0.0.0.0", 80)));

  EXPECT_TRUE(server::OriginAllowed("http://127.0.0.1:8866", "127.0.0.1:8866"));
  EXPECT_TRUE(server::OriginAllowed("https://localhost:8866", "localhost:8866"));
  EXPECT_FALSE(server::OriginAllowed("http://evil.example", "127.0.0.1:8866"));
  // Begins with the permitted origin, so a comparison of prefixes would let it through; the whole
  // host and port must match.
  EXPECT_FALSE(server::OriginAllowed("http://127.0.0.1:8866.evil.example", "127.0.0.1:8866"));
  EXPECT_FALSE(server::OriginAllowed("", "127.0.0.1:8866"));
  // Browsers send the word "null" as the Origin of pages without one of their own, such as
  // sandboxed frames, and it must not pass as a missing or matching value.
  EXPECT_FALSE(server::OriginAllowed("null", "127.0.0.1:8866"));
}

TEST(ServerOptions, ListenAddresses) {
  struct Case {
    const char* text;
    const char* address;  // null: refused
    unsigned short port;
  };
  // An IPv6 address needs brackets, since in "::1:80" the port could not be told from the address.
  // 65536 is one above the largest port, while 0 is accepted and leaves the choice to the system.
  const Case cases[] = {
      {"127.0.0.1:8866", "127.0.0.1", 8866}, {"[::1]:80", "::1", 80}, {"0.0.0.0:0", "0.0.0.0", 0},
      {"::1:80", nullptr, 0},                {":80", nullptr, 0},     {"127.0.0.1", nullptr, 0},
      {"127.0.0.1:65536", nullptr, 0},       {"127.0.0.1:-1", nullptr, 0},
      {"127.0.0.1:", nullptr, 0},            {"[]:80", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string address;
    unsigned short port = 1;
    bool ok = server::ParseListen(c.text, address, port);
    EXPECT_EQ(c.address != nullptr, ok) << c.text;
    // Address and port are compared only for accepted input; for a refused one the result alone is
    // checked, and what the outputs then hold is left open.
    if (c.address && ok) {
      EXPECT_EQ(c.address, address) << c.text;
      EXPECT_EQ(c.port, port) << c.text;
    }
  }
  server::Options o;
  std::string error;
  const char* bad[] = {"velmora-server", "--grace", "soon"};
  // The count includes the program's name, as in main. "soon" is not a number, so the value after
  // --grace must be refused and not read as 0.
  EXPECT_EQ(server::Parsed::kError, server::ParseOptions(3, bad, o, error));
  const char* good[] = {"velmora-server", "--grace", "5", "--dir", "/d", "--mono"};
  // Uses the same Options object again after the failed parse, so the values checked below have to
  // come from this call's arguments.
  EXPECT_EQ(server::Parsed::kRun, server::ParseOptions(6, good, o, error));
  EXPECT_EQ(5, o.graceSeconds);
  EXPECT_EQ("/d", o.dir);
  EXPECT_FALSE(o.colour);
}

}  // namespace
