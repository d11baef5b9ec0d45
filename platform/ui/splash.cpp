/*
 * Loads a bitmap resource, centres it on the primary screen and records the rectangle it covers.
 */
#include "platform/ui/splash.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

#include "platform/ui/resources.h"

namespace platform {

Splash::Splash(int bitmapId) {
  const auto bytes = ReadBitmapResource(bitmapId);
  QPixmap picture;
  if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                      static_cast<uint>(bytes->size())))
    return;
  screen_ = std::make_unique<QSplashScreen>(picture);
  const QScreen* s = QGuiApplication::primaryScreen();
  // Without a screen the picture's own size stands in, which puts it at (0, 0).
  const QRect area = s != nullptr ? s->geometry() : QRect(0, 0, picture.width(), picture.height());
  const int left = area.left() + area.width() / 2 - picture.width() / 2;
  const int top = area.top() + area.height() / 2 - picture.height() / 2;
  screen_->move(left, top);
  screen_->show();
  rect_ = RECT{left, top, left + picture.width(), top + picture.height()};
}

// Defined here because deleting the QSplashScreen needs its full type, which the header only
// declares.
Splash::~Splash() = default;

}  // namespace platform
