// Messages the file and number routines write to "standard output" when a call
// fails. They go to a sink: the back end's diagnostic channel unless the
// screens connect their console, which also shows the text on the page.
#pragma once

#include <string_view>

using DiagnosticSink = void (*)(std::string_view text);

// nullptr puts the back end's diagnostic channel back.
void SetDiagnosticSink(DiagnosticSink sink);
void Diagnose(std::string_view text);
