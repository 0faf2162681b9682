/*
 * Writes each event as one line stamped with emulated time, the file pointer itself serving as the
 * on/off switch.
 */
#include "pc/trace.h"

#include <cstdio>

#include "pc/clock.h"
#include "pc/reset.h"
#include "pc/trace_file.h"

namespace {
std::FILE* traceFile = nullptr;
}

bool TraceEnabled() { return traceFile != nullptr; }

void TraceEvent(const std::string& eventAndArgs) {
  if (!traceFile) return;
  std::fprintf(traceFile, "%llu %s\n", (unsigned long long)EmulatedMicros(), eventAndArgs.c_str());
}

bool OpenTraceFile(const std::string& path) {
  traceFile = std::fopen(path.c_str(), "w");
  return traceFile != nullptr;
}

void CloseTraceFile() {
  if (traceFile) std::fclose(traceFile);
  // Nulling the pointer turns tracing off and makes a second close harmless.
  traceFile = nullptr;
}

void ResetTrace() { CloseTraceFile(); }
