// Host side of the trace: where DORVEX_TRACE writes.
#pragma once
#include <string>

bool OpenTraceFile(const std::string& path);
void CloseTraceFile();  // flushes; called at program end
