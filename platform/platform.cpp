#include "platform/platform.h"

namespace platform {
namespace {
Page g_page;
Backend* g_backend = nullptr;
}  // namespace

Page& VideoPage() { return g_page; }

Backend& Current() {
  // Nothing installed: a quiet back end that never delivers keys keeps library
  // code (and tools that draw nothing) safe.
  struct NullBackend : Backend {
    void Present(const Page&) override {}
    bool ReadKey(Key&, int64_t) override { throw ProgramExit{0}; }
    int64_t NowMs() override { return now += 1; }
    void Bell() override {}
    void Idle(int64_t ms) override { now += ms; }
    bool ColourAvailable() override { return false; }
    int64_t now = 0;
  };
  static NullBackend null;
  return g_backend ? *g_backend : null;
}

void Install(Backend* backend) { g_backend = backend; }

void EndProgram(int code) {
  Current().Present(VideoPage());
  throw ProgramExit{code};
}

}  // namespace platform
