// Four channels brought from one sample rate to another by a polyphase
// windowed-sinc filter (Kaiser window). From 14,000 Hz to 44,100 Hz it keeps
// 0..6 kHz flat and puts every image from 7.6 kHz up at least 90 dB down.
// The output is centred on the input's own time: output sample n is the
// input at time n * inRate / outRate, so the input is read TapsAhead() frames
// ahead of it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

using Frame = std::array<float, 4>;

class Resampler {
 public:
  Resampler(int inRate, int outRate);
  // The next output frame; `pull` gives the next input frame whenever one is needed.
  template <class Pull>
  Frame Next(Pull&& pull) {
    Fill(pull);
    Frame out = Filter();
    Advance();
    return out;
  }
  // The four channels weighted and summed, filtered as one: the same as the
  // weighted sum of Next()'s channels, at a quarter of the work.
  template <class Pull>
  float NextMixed(Pull&& pull) {
    if (!rowPerStep_) {
      Fill(pull);
      const float out = FilterMixed();
      Advance();
      return out;
    }
    if (runAt_ == runSize_) {
      Fill(pull);
      FilterRun();
    }
    const float out = run_[runAt_++];
    Step();
    return out;
  }
  // The weights of NextMixed (the frames already read are weighted anew).
  void SetWeights(const Frame& weights);
  // n outputs skipped at once, without computing them: every input frame is
  // still read, in order, but the position moves by arithmetic.
  template <class Pull>
  void SkipMany(uint64_t n, Pull&& pull) {
    if (n == 0) return;
    LeapBefore(n);
    Fill(pull);
    Advance();
  }
  // The same without reading the input: returns how many input frames the
  // position moved past. The history keeps stale frames until Reread.
  uint64_t SkipUnread(uint64_t n) {
    if (n == 0) return 0;
    LeapBefore(n);
    const uint64_t wanted = base_ + uint64_t(taps_ / 2) + 1;  // as far as Fill reads
    const uint64_t passed = wanted > read_ ? wanted - read_ : 0;
    read_ += passed;
    head_ = int((uint64_t(head_) + passed) % uint64_t(taps_));
    Advance();
    return passed;
  }
  // The last k (at most Taps()) input frames read again from `pull`, in order.
  template <class Pull>
  void Reread(int k, Pull&& pull) {
    read_ -= uint64_t(k);
    head_ = (head_ - k + taps_) % taps_;
    for (int i = 0; i < k; ++i) Push(pull());
  }
  int Taps() const { return taps_; }

 private:
  template <class Pull>
  void Fill(Pull& pull) {
    while (read_ <= base_ + uint64_t(taps_ / 2)) Push(pull());
  }
  void Push(const Frame& f);
  // To the last of n outputs, whose input is read.
  void LeapBefore(uint64_t n) {
    DropRun();
    num_ += inStep_ * (n - 1);
    base_ += num_ / outStep_;
    num_ %= outStep_;
  }
  Frame Filter() const;
  float FilterMixed() const;
  // The mixed outputs from here on that read the same input frames (up to
  // RunMost of them), each summed in FilterMixed's own order, side by side:
  // one output's sums wait on each other, two outputs' do not.
  void FilterRun();
  template <int N>
  void SumRun(const float* const* rows);
  const float* Row(float& fraction) const;
  // To the next output; Advance also forgets a run worked out ahead.
  void Step();
  void Advance() {
    DropRun();
    Step();
  }
  void DropRun() { runAt_ = runSize_ = 0; }

  int taps_ = 0;
  uint64_t inStep_ = 1, outStep_ = 1;  // input time advances inStep_ / outStep_ a sample
  int phases_ = 1;                     // rows of the table
  bool rowPerStep_ = false;            // a row for every position: no interpolation between rows
  uint64_t base_ = 0, num_ = 0;        // input position: base_ + num_ / outStep_
  uint64_t read_ = 0;                  // input frames pushed so far
  std::vector<float> table_;           // (phases_ + 1) rows of taps_
  std::vector<Frame> history_;         // the last taps_ frames, stored twice for a straight read
  std::vector<float> mixed_;           // the same frames weighted and summed
  Frame weights_{};
  int head_ = 0;
  static constexpr int RunMost = 4;
  float run_[RunMost] = {};  // outputs worked out ahead, from run_[runAt_] on
  int runAt_ = 0, runSize_ = 0;
};
