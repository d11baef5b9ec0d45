// A picture from the bitmap resources shown centred on the screen, without a
// frame and above the other windows, for as long as the object lives.
#pragma once

#include <memory>

#include "platform/ui/window.h"

class QSplashScreen;

namespace platform {

class Splash {
 public:
  explicit Splash(int bitmapId);
  ~Splash();
  Splash(const Splash&) = delete;
  Splash& operator=(const Splash&) = delete;

  // False when the bitmap does not exist; nothing is shown then.
  bool Shown() const { return screen_ != nullptr; }
  // The screen rectangle the picture covers.
  RECT Rect() const { return rect_; }

 private:
  std::unique_ptr<QSplashScreen> screen_;
  RECT rect_;
};

}  // namespace platform
