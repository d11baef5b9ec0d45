/*
 * Runs modal colour, font and file choosers on Qt and translates between Qt's values and the
 * records that callers pass in and read back. Each chooser first looks for an installed answer
 * function and, if there is one, uses it in place of the dialog. Fonts cross the border through
 * QtFontOf and LogFontOf, which must be given the same pixels per inch for a height to survive the
 * trip. A false result leaves the chosen colour, font or file name in the record as it was when
 * the dialog itself was cancelled.
 */
#include "platform/ui/commondialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/devicecontext.h"
#include "platform/ui/gdidefs.h"
#include "platform/ui/qtext.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

// The static inside the function is built on first use, and the returned reference lets the setter
// below replace it. An empty function tests false, which selects the real dialog.
std::function<bool(CHOOSECOLOR&)>& ColorAnswer() {
  static std::function<bool(CHOOSECOLOR&)> f;
  return f;
}
std::function<bool(QFont&, COLORREF&)>& FontAnswer() {
  static std::function<bool(QFont&, COLORREF&)> f;
  return f;
}
std::function<bool(OPENFILENAME&)>& FileAnswer() {
  static std::function<bool(OPENFILENAME&)> f;
  return f;
}

// The owner is dereferenced only after IsWindow accepts it. The dialog's parent is the top-level
// widget around the owner, or none.
QWidget* OwnerWidget(Window* owner) {
  return IsWindow(owner) && owner->Widget() != nullptr ? owner->Widget()->window() : nullptr;
}

// Red is the low byte: 0x000080 becomes red 128, green 0, blue 0.
QColor QtColor(COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

COLORREF ColorRef(const QColor& c) {
  return RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
             static_cast<std::uint8_t>(c.blue()));
}

// The sixteen colours of the font dialog's colour list.
constexpr COLORREF kFontColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                      0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                      0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

}  // namespace

bool ChooseColor(CHOOSECOLOR& cc) {
  if (ColorAnswer()) return ColorAnswer()(cc);
  // Qt keeps one set of custom colours for the whole program, so the caller's set is loaded before
  // each run.
  if (cc.custColors != nullptr) {
    for (int i = 0; i < 16; ++i)
      QColorDialog::setCustomColor(i, QtColor((*cc.custColors)[static_cast<std::size_t>(i)]));
  }
  const QColor initial = (cc.flags & CC_RGBINIT) != 0 ? QtColor(cc.rgbResult) : QColor(Qt::black);
  const QColor chosen = QColorDialog::getColor(initial, OwnerWidget(cc.owner));
  // Copied back before the check for cancel, so custom colours reach the caller either way.
  if (cc.custColors != nullptr) {
    for (int i = 0; i < 16; ++i)
      (*cc.custColors)[static_cast<std::size_t>(i)] = ColorRef(QColorDialog::customColor(i));
  }
  // getColor returns an invalid colour when the user cancels.
  if (!chosen.isValid()) return false;
  cc.rgbResult = ColorRef(chosen);
  return true;
}

int FontDialogPpi(const CHOOSEFONT& cf) {
  // Printer fonts use the fixed reference even when a device context is given.
  if ((cf.flags & CF_PRINTERFONTS) != 0) return kPrinterFontReferencePpi;
  if (cf.dc != nullptr) {
    const int ppi = cf.dc->GetDeviceCaps(LOGPIXELSY);
    if (ppi > 0) return ppi;
  }
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? static_cast<int>(std::lround(s->logicalDotsPerInchY())) : 96;
}

QFont QtFontOf(const LOGFONT& lf, int ppi) {
  QFont f;
  // strnlen stops at the end of the array, so a face name that fills all 32 bytes without a zero
  // is still read within bounds.
  const std::string face(lf.lfFaceName.data(), strnlen(lf.lfFaceName.data(), lf.lfFaceName.size()));
  if (!face.empty()) f.setFamily(ToQString(face));
  // A height of -16 at 96 pixels per inch gives 16 * 72 / 96 = 12 points. The sign is dropped, so
  // cell and character heights are treated alike; height 0 keeps Qt's default size.
  if (lf.lfHeight != 0 && ppi > 0) f.setPointSizeF(std::abs(lf.lfHeight) * 72.0 / ppi);
  f.setBold(lf.lfWeight >= 600);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  return f;
}

LOGFONT LogFontOf(const QFont& font, const LOGFONT& base, int ppi) {
  LOGFONT lf = base;
  // The inverse of QtFontOf: 12 points at 120 pixels per inch give -20, negative for a character
  // height.
  lf.lfHeight = static_cast<std::int16_t>(-std::lround(font.pointSizeF() * ppi / 72.0));
  lf.lfWidth = 0;
  // Only two weights come back: a weight of 600 counts as bold on the way in and returns as 700.
  lf.lfWeight = static_cast<std::int16_t>(font.bold() ? 700 : 400);
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfCharSet = 0;  // ANSI
  lf.lfFaceName.fill('\0');
  const std::string face = FromQString(font.family());
  // At most 31 bytes are copied over the zeroed array, so the name stays zero-terminated.
  std::memcpy(lf.lfFaceName.data(), face.data(), std::min(face.size(), lf.lfFaceName.size() - 1));
  return lf;
}

bool ChooseFont(CHOOSEFONT& cf) {
  if (cf.lf == nullptr) return false;
  const int ppi = FontDialogPpi(cf);
  QFont font = (cf.flags & CF_INITTOLOGFONTSTRUCT) != 0 ? QtFontOf(*cf.lf, ppi) : QFont();
  COLORREF color = cf.rgbColors;
  bool ok = false;
  if (FontAnswer()) {
    // The answer replaces only the dialog; its font and colour still pass through the conversions
    // below.
    ok = FontAnswer()(font, color);
  } else {
    QDialog dialog(OwnerWidget(cf.owner));
    dialog.setWindowTitle(QFontDialog::tr("Select Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window by default; the Qt::Widget flag embeds it in the layout, where the
    // shared button row replaces its own buttons.
    fonts->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts);
    QComboBox* colors = nullptr;
    if ((cf.flags & CF_EFFECTS) != 0) {
      colors = new QComboBox(&dialog);
      for (COLORREF c : kFontColors) {
        QPixmap swatch(24, 12);
        swatch.fill(QtColor(c));
        colors->addItem(QIcon(swatch), QtColor(c).name(), static_cast<unsigned>(c));
        // A colour outside the list leaves the first entry, black, selected.
        if (c == color) colors->setCurrentIndex(colors->count() - 1);
      }
      auto* form = new QFormLayout;
      form->addRow(QFontDialog::tr("Color"), colors);
      layout->addLayout(form);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    ok = dialog.exec() == QDialog::Accepted;
    // Read inside this block because the dialog owns both widgets and destroys them at its end.
    font = fonts->currentFont();
    if (colors != nullptr) color = colors->currentData().toUInt();
  }
  if (!ok) return false;
  *cf.lf = LogFontOf(font, *cf.lf, ppi);
  // Tenths of a point: 10.5 points are stored as 105.
  cf.pointSize = static_cast<int>(std::lround(font.pointSizeF() * 10));
  if ((cf.flags & CF_EFFECTS) != 0) cf.rgbColors = color;
  return true;
}

bool GetOpenFileName(OPENFILENAME& ofn) {
  if (FileAnswer()) return FileAnswer()(ofn);
  // Drive and directory are cut off: "A:\\*.ASC" leaves "*.ASC", and a name that ends in a
  // separator leaves nothing, which becomes "*".
  const std::size_t cut = ofn.file.find_last_of("\\/:");
  std::string pattern = cut == std::string::npos ? ofn.file : ofn.file.substr(cut + 1);
  if (pattern.empty()) pattern.push_back('*');
  QString filter = ToQString(ofn.filter);
  // Qt takes the patterns from the parentheses, so "*.ASC" becomes "*.ASC (*.ASC)".
  if (filter.isEmpty()) filter = ToQString(pattern) + " (" + ToQString(pattern) + ")";
  QFileDialog dialog(OwnerWidget(ofn.owner), QString(), QDir::currentPath(), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  // The pattern matches without regard to letter case.
  dialog.setNameFilter(filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  ofn.file = dialog.selectedFiles().front().toLocal8Bit().toStdString();
  return true;
}

// The answer stays in force for later calls until another one, or an empty function, replaces it.
void SetColorDialogAnswer(std::function<bool(CHOOSECOLOR&)> answer) {
  ColorAnswer() = std::move(answer);
}
void SetFontDialogAnswer(std::function<bool(QFont&, COLORREF&)> answer) {
  FontAnswer() = std::move(answer);
}
void SetFileDialogAnswer(std::function<bool(OPENFILENAME&)> answer) {
  FileAnswer() = std::move(answer);
}

}  // namespace platform
