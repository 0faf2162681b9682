// The module check behind MusicStart: the module's structure must be whole
// (our own reading of it) and it must load in the player the renderer uses,
// or the music plays as silence.
#include <xmp.h>

#include <cstdio>
#include <string>

#include "audio/module_layout.h"

#include "files/files.h"
#include "pc/music.h"

namespace {
// 0 when libxmp can load the module, else libxmp's error number. Read whole
// first and handed to libxmp as bytes: a FIFO, device or endless file in its
// place is no module, and nothing waits on it.
int TryLoadModule(const std::string& path) {
  std::string bytes;
  if (!ReadWholeRegularFile(path, MaxModuleBytes, bytes)) return XMP_ERROR_LOAD;
  std::string why;
  if (!CheckModuleLayout(bytes, why)) {
    std::fprintf(stderr, "%s is no module the game can play (%s): no music\n", path.c_str(), why.c_str());
    return XMP_ERROR_FORMAT;
  }
  xmp_context ctx = xmp_create_context();
  if (!ctx) return XMP_ERROR_SYSTEM;
  int ret = xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size()));
  if (ret == 0) xmp_release_module(ctx);
  xmp_free_context(ctx);
  return ret < 0 ? -ret : 0;
}
}  // namespace

int CheckModuleFile(const std::string& fileName, std::string& path) {
  path = ResolveFileName(fileName, FileHome::DataFile);
  return TryLoadModule(path);
}
