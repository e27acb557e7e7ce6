// Showing windows to a person. When DISPLAY names an X display, the
// presenter shows each top-level window as an X window and turns the
// mouse and the keyboard into the layer's input messages; without one
// (and under the test harness, which records message boxes) everything
// runs headless.
#pragma once

#include <cstdint>

namespace hubwin {

// Starts showing windows on the display (DISPLAY when null); false when
// it cannot be opened. Started by itself the first time a top-level
// window is shown, when DISPLAY is set and boxes are not being recorded.
bool startPresenter(const char* display = nullptr);
void stopPresenter();
bool presenterRunning();
// The bytes of window images sent to the X server since the presenter
// started (it sends only the parts drawn since the last time).
uint64_t presenterBytesSent();

// Message boxes drawn as windows and answered by the user, instead of
// recorded; the presenter turns it on.
void drawMessageBoxes(bool on);

}  // namespace hubwin
