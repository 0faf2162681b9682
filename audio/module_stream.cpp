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
  pass_ = KnownModulePass(ModuleFingerprint(module), rate);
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
    const bool again = ret < 0 || fi.loop_count > 0;
    if (again) {
      xmp_restart_module(c);
      Solo(ch);
      ret = xmp_play_frame(c);
      xmp_get_frame_info(c, &fi);
    }
    if (ch == 0) frame_ = again ? 0 : frame_ + 1;
    const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
    const int n = ret < 0 ? 0 : fi.buffer_size / 2;
    frames_[size_t(ch)].assign(pcm, pcm + n);
    frameLength_ = std::max(frameLength_, n);
  }
  ++framesPlayed_;
  if (frameLength_ == 0) frameLength_ = 1;  // a broken module plays silence
  for (auto& f : frames_) f.resize(size_t(frameLength_), 0);
  pos_ = 0;
}

void ModuleStream::Forward(uint64_t n) {
  if (pass_)
    Seek(n);
  else
    PlayThrough(n);
}

// Every frame on the way played, as Next would.
void ModuleStream::PlayThrough(uint64_t n) {
  while (n > 0) {
    if (pos_ >= frameLength_) PlayFrame();
    const uint64_t step = std::min(n, uint64_t(frameLength_ - pos_));
    pos_ += int(step);
    n -= step;
  }
}

// The song repeats exactly, so only the place within a pass counts. Unless
// the place lies ahead in the frame's own order, the song jumps to the start
// of the last order that begins before the place's frame (the first frame
// after a jump may differ, so never to the frame itself) and plays on from there.
void ModuleStream::Seek(uint64_t n) {
  const uint64_t frameSamples = uint64_t(pass_->frameSamples), frames = uint64_t(pass_->frames);
  uint64_t here = 0;  // the pass's sample that Next gives next
  if (frame_ >= 0) here = pos_ < frameLength_ ? uint64_t(frame_) * frameSamples + uint64_t(pos_)
                                              : (uint64_t(frame_) + 1) % frames * frameSamples;
  const uint64_t to = (here + n % (frames * frameSamples)) % (frames * frameSamples);
  const int target = int(to / frameSamples);
  size_t order = 0;
  for (size_t o = 1; o < pass_->orderStarts.size(); ++o)
    if (pass_->orderStarts[o] < target) order = o;
  const int start = pass_->orderStarts[order];
  const int current = frame_ < 0 ? 0 : int(here / frameSamples);
  if (to >= here && current >= start) {  // ahead within the same order: play on
    PlayThrough(to - here);
    return;
  }
  for (int ch = 0; ch < Channels; ++ch) {
    xmp_restart_module(ctx_[size_t(ch)]);
    Solo(ch);
    if (order > 0) xmp_set_position(ctx_[size_t(ch)], int(order));
  }
  frame_ = start - 1;
  pos_ = frameLength_ = 0;
  PlayThrough(uint64_t(target - start) * frameSamples + to % frameSamples);
}
