// Pens, brushes, fonts and bitmaps. Each is a handle that shares its object: the
// object lives while a handle or a device context that selected it holds it, so
// deleting a handle that is still selected is harmless. DeleteObject empties one
// handle early; the destructor does the same.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdidefs.h"

namespace platform {

class DeviceContext;

class Pen {
 public:
  Pen() = default;
  explicit Pen(const LOGPEN& lp) : data_(std::make_shared<const LOGPEN>(lp)) {}
  explicit operator bool() const { return data_ != nullptr; }
  // The logical pen; a null handle reads as the black one-pixel pen.
  const LOGPEN& Data() const;
  bool operator==(const Pen& o) const { return data_ == o.data_; }
  void Reset() { data_.reset(); }

 private:
  std::shared_ptr<const LOGPEN> data_;
};

struct LOGBRUSH {
  bool null = false;  // a hollow brush: no fill
  COLORREF color = 0x00FFFFFF;
};

class Brush {
 public:
  Brush() = default;
  explicit Brush(const LOGBRUSH& lb) : data_(std::make_shared<const LOGBRUSH>(lb)) {}
  explicit operator bool() const { return data_ != nullptr; }
  // A null handle reads as the white brush.
  const LOGBRUSH& Data() const;
  bool operator==(const Brush& o) const { return data_ == o.data_; }
  void Reset() { data_.reset(); }

 private:
  std::shared_ptr<const LOGBRUSH> data_;
};

class Font {
 public:
  Font() = default;
  explicit Font(const LOGFONT& lf) : data_(std::make_shared<const LOGFONT>(lf)) {}
  explicit operator bool() const { return data_ != nullptr; }
  // The font's description (GetObject); a null handle reads as the system font.
  const LOGFONT& Data() const;
  bool operator==(const Font& o) const { return data_ == o.data_; }
  void Reset() { data_.reset(); }

 private:
  std::shared_ptr<const LOGFONT> data_;
};

struct BitmapData;  // the picture, kept by the Qt side

class Bitmap {
 public:
  Bitmap() = default;
  explicit Bitmap(std::shared_ptr<BitmapData> d) : data_(std::move(d)) {}
  explicit operator bool() const { return data_ != nullptr; }
  int Width() const;
  int Height() const;
  BitmapData* Data() const { return data_.get(); }
  bool operator==(const Bitmap& o) const { return data_ == o.data_; }
  void Reset() { data_.reset(); }

 private:
  std::shared_ptr<BitmapData> data_;
};

Pen CreatePen(int style, int width, COLORREF color);
Pen CreatePenIndirect(const LOGPEN& lp);
Brush CreateSolidBrush(COLORREF color);
Font CreateFontIndirect(const LOGFONT& lf);

// Stock objects by their numbers; a number of the wrong kind gives a null handle.
Pen GetStockPen(int id);
Brush GetStockBrush(int id);
Font GetStockFont(int id);

// Bitmap resource id (resources/bitmaps/<id>.png or .bmp); null when missing.
Bitmap LoadBitmap(int id);
// A white bitmap of w x h pixels, for a memory device context.
Bitmap CreateCompatibleBitmap(DeviceContext& dc, int w, int h);

inline void DeleteObject(Pen& o) { o.Reset(); }
inline void DeleteObject(Brush& o) { o.Reset(); }
inline void DeleteObject(Font& o) { o.Reset(); }
inline void DeleteObject(Bitmap& o) { o.Reset(); }

// Copies a face name into a LOGFONT, cut to 31 characters.
void SetFaceName(LOGFONT& lf, const std::string& face);
std::string FaceName(const LOGFONT& lf);

}  // namespace platform
