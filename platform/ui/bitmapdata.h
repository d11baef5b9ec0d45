// The picture behind a Bitmap handle.
#pragma once

#include <QImage>

namespace platform {

struct BitmapData {
  QImage image;
};

}  // namespace platform
