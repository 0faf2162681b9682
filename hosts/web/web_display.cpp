#include "hosts/web/web_display.h"

#include <algorithm>

#include <emscripten.h>

#include "hosts/common/clear_view.h"
#include "hosts/web/page_calls.h"

// The page's clear-view button; the next frame shows it.
extern "C" EMSCRIPTEN_KEEPALIVE void dorvex_set_view(int clear) { SetClearView(clear != 0); }

void WebDisplay::SetView(int width, int height) {
  if (width == view_.w && height == view_.h) return;
  view_ = PicturePlace{};
  if (width > 0 && height > 0) {
    view_.w = width;
    view_.h = height;
  }
  // Not cleared: the page takes only what was resampled into it, and clearing
  // megabytes held up the program's start.
  viewPixels_.reset(view_.w > 0 ? new uint32_t[size_t(view_.w) * view_.h] : nullptr);
  viewResized_ = view_.w > 0;
}

void WebDisplay::Present() {
  const TileMap& changed = composer_.Update();
  rects_.clear();
  if (viewResized_)
    rects_.insert(rects_.end(), {0, 0, FrameComposer::Width, FrameComposer::Height});
  else
    changed.ForEachRun([this](int x, int y, int w, int h) { rects_.insert(rects_.end(), {x, y, w, h}); });
  viewResized_ = false;
  if (rects_.empty()) return;
  // Until the first colour shows, the page's canvas and view are as black as
  // the frame: the title draws its whole screen in the dark, several frames
  // that would each be resampled and copied for nothing while the program starts.
  if (blackShown_ && !AnyLit(composer_.Pixels())) {
    WarmUp(composer_.Pixels());
    return;
  }
  Draw(composer_.Pixels());
}

// The browser compiles the program's code as it is first called and makes it
// fast only once it has run a while: one row of tiles of a black frame
// resampled where the page never takes it, so that the first frame in colour
// (the whole view at once) finds the resampler made fast. (No more: the first
// frame is all new, and resampling it whole held the start up by 20 ms.)
void WebDisplay::WarmUp(const uint32_t* frame) {
  if (view_.w > 0)
    ResampleRect(frame, rects_[0], rects_[1], rects_[2], std::min(rects_[3], ChangedTileSize), view_, viewPixels_.get(),
                 view_.w, view_.w, view_.h);
}

// Whether a pixel of the rectangles to draw is not black.
bool WebDisplay::AnyLit(const uint32_t* frame) const {
  const uint32_t colour = ~composer_.Format().alpha;
  for (size_t i = 0; i < rects_.size(); i += 4)
    for (int y = rects_[i + 1]; y < rects_[i + 1] + rects_[i + 3]; ++y) {
      const uint32_t* row = frame + size_t(y) * FrameComposer::Width;
      for (int x = rects_[i]; x < rects_[i] + rects_[i + 2]; ++x)
        if (row[x] & colour) return true;
    }
  return false;
}

// Once the program has ended the page shows its text screen, whatever mode it
// left: the report of a run-time error is written there.
void WebDisplay::PresentTextScreen() {
  const ShownScreen text = TextScreenShown();
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = composer_.Format().Pack(text.colours[c]);
  final_.resize(size_t(FrameComposer::Width) * FrameComposer::Height);
  for (size_t i = 0; i < final_.size(); ++i) final_[i] = colours[text.pixels[i] & 15];
  rects_.assign({0, 0, FrameComposer::Width, FrameComposer::Height});
  Draw(final_.data());
}

void WebDisplay::Draw(const uint32_t* frame) {
  blackShown_ = false;
  viewRects_.clear();
  for (size_t i = 0; view_.w > 0 && i < rects_.size(); i += 4) {
    const AreaRect a = ResampleRect(frame, rects_[i], rects_[i + 1], rects_[i + 2], rects_[i + 3], view_,
                                    viewPixels_.get(), view_.w, view_.w, view_.h);
    if (a.w > 0 && a.h > 0) viewRects_.insert(viewRects_.end(), {a.x, a.y, a.w, a.h});
  }
  PageDraw(frame, rects_.data(), int(rects_.size() / 4), viewPixels_.get(), view_.w, view_.h, viewRects_.data(),
           int(viewRects_.size() / 4));
}
