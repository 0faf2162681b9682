// A log of timed events (the speaker's, the music player's) between the
// program, which appends as it runs, and the audio renderers, which read them
// in order. Unbounded, it keeps everything, so that tests can look back over a
// run. Bounded (hosts), it keeps only what some live renderer has not read yet,
// and nothing at all while no renderer reads it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <class Event>
class EventLog {
 public:
  void Add(const Event& e) {
    if (bounded_ && readers_.empty()) {
      ++dropped_;
      return;
    }
    kept_.push_back(e);
  }

  // Events are numbered from 0 over the whole run; [Begin, End) are kept.
  size_t Begin() const { return dropped_; }
  size_t End() const { return dropped_ + kept_.size(); }
  const Event& At(size_t index) const { return kept_[index - dropped_]; }
  const std::vector<Event>& Kept() const { return kept_; }

  // A reader starts at the first event still kept.
  void AddReader(const void* reader) { readers_.push_back({reader, dropped_}); }
  void RemoveReader(const void* reader) {
    std::erase_if(readers_, [reader](const Reader& r) { return r.who == reader; });
    DropUnwanted();
  }
  // The reader has read everything before index: a bounded log lets go of
  // what every reader has read, in large pieces, so that appending stays cheap.
  void Read(const void* reader, size_t index) {
    size_t least = index;
    for (Reader& r : readers_) {
      if (r.who == reader) r.next = index;
      least = std::min(least, r.next);
    }
    if (!bounded_ || least <= dropped_) return;
    const size_t done = least - dropped_;
    if (done < 256 || done * 2 < kept_.size()) return;
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(done));
    dropped_ = least;
  }

  // Empty and unbounded, as at the start of the process; the readers stay,
  // from the first event on.
  void Reset() {
    kept_.clear();
    dropped_ = 0;
    bounded_ = false;
    for (Reader& r : readers_) r.next = 0;
  }

  void SetBounded(bool bounded) {
    bounded_ = bounded;
    DropUnwanted();
  }

 private:
  // Bounded and nobody to read them: the kept events go at once.
  void DropUnwanted() {
    if (!bounded_ || !readers_.empty()) return;
    dropped_ += kept_.size();
    kept_.clear();
  }

  struct Reader {
    const void* who;
    size_t next;
  };
  std::vector<Event> kept_;
  std::vector<Reader> readers_;
  size_t dropped_ = 0;
  bool bounded_ = false;
};
