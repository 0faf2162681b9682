// libFuzzer target for the key script parser: any bytes, fed line by line as
// the file reader does. A script that parses must hold only well-formed items,
// and every key it holds must be written back as a token that reads as it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyScriptParser parser;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    if (!parser.AddLine(text.substr(start, nl - start))) break;
  if (start < text.size()) parser.AddLine(text.substr(start));
  const KeyScript script = parser.Finish();
  if (!script.error.empty()) {
    if (!script.items.empty()) std::abort();  // a failed script holds nothing
    return 0;
  }
  for (size_t i = 0; i < script.items.size(); ++i) {
    const ScriptItem& item = script.items[i];
    switch (item.kind) {
      case ScriptItem::Key: {
        ScriptKey back{};
        if (!ParseKeyToken(KeyToken(item.AsKey()), back) || back.ch != item.ch || back.scan != item.scan)
          std::abort();
        break;
      }
      case ScriptItem::Group:
        for (size_t k = 1; k <= item.low; ++k)  // its keys follow it
          if (i + k >= script.items.size() || script.items[i + k].kind != ScriptItem::Key) std::abort();
        break;
      case ScriptItem::Shot:
        if (item.low >= script.shotFiles.size()) std::abort();
        break;
      case ScriptItem::Stamp:
        if (item.Value() > MaxStampMicros || item.ch > uint8_t(KeyMoment::Read)) std::abort();
        break;
      case ScriptItem::End:
        if (i + 1 != script.items.size()) std::abort();  // nothing after the end
        break;
      case ScriptItem::Wait: break;
    }
  }
  // What a recording's header holds reads back through its own tokens.
  std::string again = "record:1";
  for (const std::string& arg : script.header.args) again += " " + ArgToken(arg);
  if (script.header.version != 0) {
    const KeyScript back = ParseKeyScript(again);
    if (!back.error.empty() || back.header.args != script.header.args) std::abort();
  }
  return 0;
}
