// The event trace of the headless host: "<emulated us> <event> [arguments]".
#pragma once
#include <string>

bool TraceEnabled();
void TraceEvent(const std::string& eventAndArgs);
