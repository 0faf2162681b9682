#include "hosts/web/web_display.h"

#include <emscripten.h>

#include "hosts/common/clear_view.h"
#include "hosts/web/page_calls.h"

// The page's clear-view button; the next frame shows it.
extern "C" EMSCRIPTEN_KEEPALIVE void dorvex_set_view(int clear) { SetClearView(clear != 0); }

void WebDisplay::Present() {
  const TileMap& changed = composer_.Update();
  if (changed.Empty()) return;
  rects_.clear();
  changed.ForEachRun([this](int x, int y, int w, int h) { rects_.insert(rects_.end(), {x, y, w, h}); });
  PageDraw(composer_.Pixels(), rects_.data(), int(rects_.size() / 4));
}

// Once the program has ended the page shows its text screen, whatever mode it
// left: the report of a run-time error is written there.
void WebDisplay::PresentTextScreen() {
  const ShownScreen text = TextScreenShown();
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = composer_.Format().Pack(text.colours[c]);
  final_.resize(size_t(FrameComposer::Width) * FrameComposer::Height);
  for (size_t i = 0; i < final_.size(); ++i) final_[i] = colours[text.pixels[i] & 15];
  const int all[4] = {0, 0, FrameComposer::Width, FrameComposer::Height};
  PageDraw(final_.data(), all, 1);
}
