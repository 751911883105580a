/*
 * Sends each message through one process-wide sink pointer, asking for the back end only when
 * null.
 */
#include "data/diagnostics.h"

#include "platform/platform.h"

namespace {
DiagnosticSink g_sink = nullptr;
}  // namespace

void SetDiagnosticSink(DiagnosticSink sink) { g_sink = sink; }

void Diagnose(std::string_view text) {
  if (g_sink)
    g_sink(text);
  else
    platform::Current().Diagnostic(text);
}
