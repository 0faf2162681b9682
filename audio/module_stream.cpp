#include "audio/module_stream.h"

#include <algorithm>
#include <string>

#include "audio/module_layout.h"
#include "files/files.h"
#include "pc/music.h"

ModuleStream::~ModuleStream() {
  for (xmp_context c : ctx_) {
    if (!c) continue;
    xmp_end_player(c);
    xmp_release_module(c);
    xmp_free_context(c);
  }
}

bool ModuleStream::Open(const char* path, int rate) {
  // Read whole first and handed to libxmp as bytes: a FIFO, device or endless
  // file in its place is no module, and nothing waits on it. A module whose
  // structure is not whole is no music either: libxmp never sees it.
  std::string module;
  std::string why;
  if (!ReadWholeRegularFile(path, MaxModuleBytes, module) || !CheckModuleLayout(module, why))
    return false;
  return OpenUnchecked(module, rate);
}

bool ModuleStream::OpenUnchecked(const std::string& module, int rate) {
  for (int ch = 0; ch < Channels; ++ch) {
    ctx_[size_t(ch)] = xmp_create_context();
    if (!ctx_[size_t(ch)]) return false;
    if (xmp_load_module_from_memory(ctx_[size_t(ch)], module.data(), long(module.size())) < 0) {
      xmp_free_context(ctx_[size_t(ch)]);
      ctx_[size_t(ch)] = nullptr;
      return false;
    }
    if (xmp_start_player(ctx_[size_t(ch)], rate, XMP_FORMAT_MONO) < 0) return false;
    Solo(ch);
  }
  return true;
}

// libxmp stores the status as the channel's mute flag: 1 mutes (its manual says otherwise).
void ModuleStream::Solo(int ch) {
  for (int other = 0; other < Channels; ++other) xmp_channel_mute(ctx_[size_t(ch)], other, other != ch);
}

// One frame of every context; a frame that libxmp played after looping
// (to its own restart position) is replaced by the first frame of the song.
void ModuleStream::PlayFrame() {
  frameLength_ = 0;
  for (int ch = 0; ch < Channels; ++ch) {
    xmp_context c = ctx_[size_t(ch)];
    xmp_frame_info fi;
    int ret = xmp_play_frame(c);
    xmp_get_frame_info(c, &fi);
    if (ret < 0 || fi.loop_count > 0) {
      xmp_restart_module(c);
      Solo(ch);
      ret = xmp_play_frame(c);
      xmp_get_frame_info(c, &fi);
    }
    const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
    const int n = ret < 0 ? 0 : fi.buffer_size / 2;
    frames_[size_t(ch)].assign(pcm, pcm + n);
    frameLength_ = std::max(frameLength_, n);
  }
  if (frameLength_ == 0) frameLength_ = 1;  // a broken module plays silence
  for (auto& f : frames_) f.resize(size_t(frameLength_), 0);
  pos_ = 0;
}
