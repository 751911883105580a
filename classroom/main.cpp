// velmora-server: serves the game's page and runs the player's game for it,
// or a whole class's games with the instructor's dashboard. The generic
// server (server/) knows nothing of a class, so the program that offers both
// lives here. See Usage() in server/options.cpp and the README for the protocol.
#include <signal.h>
#include <sys/resource.h>

#include <boost/asio.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "classroom/class_cli.h"
#include "classroom/class_service.h"
#include "classroom/secrets.h"
#include "platform/command_line.h"
#include "server/options.h"
#include "server/server.h"
#include "tools/datafolder/datafolder.h"

namespace fs = std::filesystem;

namespace {

// The installed place, or the build tree's when the program runs from there.
std::string Installed(const char* variable, const std::string& installed, const std::string& built) {
  const char* v = std::getenv(variable);
  if (v && *v) return v;
  std::error_code ec;
  return !fs::exists(installed, ec) && fs::exists(built, ec) ? built : installed;
}

// Each player holds a WebSocket and a game's socket open, and a class is many
// players: the soft limit on open files (often 1024) is raised to the hard one.
void RaiseOpenFileLimit() {
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-server: %s\n", message.c_str());
  return 1;
}

// Listens, says where (scripts read the address from the first line) and
// serves until a signal stops the server.
int Serve(boost::asio::io_context& ioc, server::Server& srv, const server::Options& options,
          const std::function<void(const std::string& at)>& greet) {
  std::string error;
  if (!srv.Listen(options.address, options.port, error)) return Fail(error);
  srv.AllowHosts(options.hosts);
  boost::asio::signal_set stop(ioc, SIGINT, SIGTERM, SIGHUP);
  stop.async_wait([&srv](boost::system::error_code ec, int) {
    if (!ec) srv.Shutdown();
  });
  const bool v6 = options.address.find(':') != std::string::npos;
  greet((v6 ? "[" + options.address + "]" : options.address) + ":" + std::to_string(srv.Port()));
  std::fflush(stdout);
  ioc.run();
  // No worker posts into the loop once it has gone.
  srv.StopWorkers();
  return 0;
}

// The class's students, each in their own data folder, and the dashboard.
int ServeClass(const server::Options& options, const std::string& classFolder,
               server::Config config) {
  std::string error;
  if (!secrets::Init()) return Fail("libsodium cannot be used");
  classroom::ClassFolder folder{fs::absolute(classFolder).lexically_normal().string()};
  auto store = classroom::Store::Open(folder.root, false, error);
  if (!store) return Fail(error);
  if (store->Setting("instructor_password").empty())
    std::fprintf(stderr, "velmora-server: no instructor's password yet: velmora-server "
                         "set-instructor-password %s\n", classFolder.c_str());
  const int students = static_cast<int>(store->Students().size());
  const std::string notice = store->Setting("notice");
  if (!store->LastError().empty()) return Fail("cannot read " + folder.root + "/class.db: " + store->LastError());
  signal(SIGPIPE, SIG_IGN);
  // What the handlers use is shared with them: it lives as long as the last
  // of them, however the loop ends.
  boost::asio::io_context ioc;
  auto db = classroom::Database::Open(ioc, std::move(store), error);
  if (!db) return Fail(error);
  auto srv = std::make_shared<server::Server>(ioc, config, nullptr);
  srv->SetMaxConnections(server::kMaxConnections + classroom::kConnectionsPerStudent * students);
  auto service = std::make_shared<classroom::Service>(ioc, srv, folder, std::move(db), notice,
                                                      classroom::ServiceOptions{options.behindProxy});
  // Called on the server's workers; the class's files are only read there.
  srv->mutableConfig().launch.prepare = [folder](const std::string& dir, std::string& why) {
    return classroom::ApplyClassFiles(folder, dir, why);
  };
  srv->Use(service, service);
  const int rc = Serve(ioc, *srv, options, [&folder](const std::string& at) {
    std::printf("VELMORA: класс / class %s: http://%s/  (преподаватель / instructor: http://%s/instructor)\n",
                folder.root.c_str(), at.c_str(), at.c_str());
    std::printf("Ctrl+C останавливает сервер / stops the server.\n");
  });
  service->Stop();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string here = datafolder::ProgramFolder();
  std::string bundled = datafolder::BundledFolder(here);
  if (!std::getenv("VELMORA_BUNDLED") && !fs::exists(bundled)) bundled = here + "/../data-files";
  if (argc >= 2 && classroom::IsCommand(argv[1])) return classroom::RunCommand(argc, argv, bundled);

  server::Options options;
  std::string classFolder, error;
  const auto classOption = [&classFolder](cli::Reader& in) {
    if (!in.Is("--class")) return in.Unknown();
    if (!in.Value(classFolder)) return false;
    return !classFolder.empty() || in.Refuse("--class needs a folder");
  };
  server::Parsed parsed = server::ParseOptions(argc, argv, options, error, classOption);
  if (parsed == server::Parsed::kRun && !classFolder.empty() && !options.dir.empty()) {
    error = "--class and --dir exclude each other";
    parsed = server::Parsed::kError;
  }
  switch (parsed) {
    case server::Parsed::kHelp:
      std::fputs(
          server::Usage(
              "Класс / A class:\n" + classroom::CommandsUsage(),
              "  --class CLASS      папка класса / serve the students of a class folder; the\n"
              "                     dashboard is at /instructor\n")
              .c_str(),
          stdout);
      return 0;
    case server::Parsed::kVersion:
      std::puts("velmora-server " VELMORA_VERSION);
      return 0;
    case server::Parsed::kError:
      std::fprintf(stderr, "velmora-server: %s\nvelmora-server --help\n", error.c_str());
      return 2;
    case server::Parsed::kRun:
      break;
  }
  server::Config config;
  config.webRoot = Installed("VELMORA_WEB", here + "/../share/velmora-web", here + "/../web-files");
  config.launch.program = datafolder::GameProgram(here);
  if (!std::getenv("VELMORA_GAME") && !fs::exists(config.launch.program))
    config.launch.program = here + "/../shell/velmora-game";
  config.launch.bundled = bundled;
  config.launch.colour = options.colour;
  config.grace = std::chrono::seconds(options.graceSeconds);
  config.behindProxy = options.behindProxy;
  config.idle = std::chrono::seconds(options.idleSeconds);
  if (!fs::is_regular_file(fs::path(config.webRoot) / "index.html"))
    return Fail("the page's files are missing: " + config.webRoot);
  if (access(config.launch.program.c_str(), X_OK) != 0)
    return Fail("the game is missing: " + config.launch.program);
  RaiseOpenFileLimit();
  if (!classFolder.empty()) return ServeClass(options, classFolder, config);

  std::string dir = options.dir.empty() ? datafolder::PlayerFolder() : options.dir;
  if (dir.empty()) return Fail("no data folder: give --dir DIR or set HOME");
  // The folder is made ready now so that a problem shows before the address does.
  if (!datafolder::Prepare(config.launch.bundled, dir, options.colour, error)) return Fail(error);
  dir = fs::absolute(dir).lexically_normal().string();

  signal(SIGPIPE, SIG_IGN);
  boost::asio::io_context ioc;
  auto srv = std::make_shared<server::Server>(ioc, config, std::make_unique<server::SingleFolder>(dir));
  return Serve(ioc, *srv, options, [&dir](const std::string& at) {
    std::printf("VELMORA: откройте в браузере / open in your browser: http://%s/\n", at.c_str());
    std::printf("Папка игрока / Data folder: %s\nCtrl+C останавливает сервер / stops the server.\n",
                dir.c_str());
  });
}
