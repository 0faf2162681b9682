#include "hosts/common/real_time_pacer.h"

#include <algorithm>

void RealTimePacer::Start(uint64_t hostMicros) {
  start_ = hostMicros;
  offset_ = 0;
  sliceEnd_ = SliceMicros;
  presentedFrame_ = ~uint64_t(0);
  leaning_ = false;
  leanCarry_ = 0;
}

uint64_t RealTimePacer::Real(uint64_t hostMicros) const {
  const int64_t real = int64_t(hostMicros - start_) - offset_;
  return uint64_t(std::max<int64_t>(0, real));
}

void RealTimePacer::EndSlice(uint64_t emulated, uint64_t hostMicros) {
  sliceEnd_ = (emulated / SliceMicros + 1) * SliceMicros;
  const uint64_t real = Real(hostMicros);
  if (real > emulated + MaxLagMicros) offset_ += int64_t(real - emulated);
}

uint64_t RealTimePacer::WaitMicros(uint64_t emulated, uint64_t hostMicros, bool keyCame) const {
  const uint64_t real = Real(hostMicros);
  const uint64_t until = keyCame ? emulated : NextFrame(emulated);
  if (real >= until) return 0;
  // Long waits (a delay) wake at every display frame, for the sound and the window.
  return std::min(until, NextFrame(real)) - real;
}

bool RealTimePacer::MayPresent(uint64_t emulated, uint64_t hostMicros) const {
  const uint64_t real = Real(hostMicros);
  const uint64_t frame = real / FrameMicros;
  if (frame == presentedFrame_) return false;
  // Behind, the latest picture is a moment away; but a machine that cannot
  // keep up still shows one every other frame.
  return emulated + SliceMicros >= real || frame > presentedFrame_ + 1;
}

void RealTimePacer::Presented(uint64_t hostMicros) { presentedFrame_ = Real(hostMicros) / FrameMicros; }
