/*
 * Gives the chart tables their common window: default placement, fonts, background and the Font
 * command. The constructor builds a label font and a symbol font from one setting; SetupWindow
 * then restores the saved placement over the defaults, and the destructor saves it again.
 */
#include "app/charts/tablewindow.h"

#include "app/main/verozapp.h"
#include "app/main/windowplacement.h"
#include "app/charts/chartwheel.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

constexpr int TitleSize = 50;  // room for 49 characters
constexpr platform::COLORREF LightGray = 0x00C0C0C0;
constexpr std::uint32_t TableStyle = platform::WS_POPUP | platform::WS_VISIBLE |
                                     platform::WS_CAPTION | platform::WS_SYSMENU |
                                     platform::WS_THICKFRAME | platform::WS_MINIMIZEBOX;

std::string CaptionText(unsigned id) {
  char text[TitleSize] = {};
  platform::LoadString(id, text, TitleSize);
  return text;
}

}  // namespace

std::string PlanetGlyph(int planet) {
  // The node needs its own case, as 'Q' + 10 would be "[".
  return planet == 10 ? std::string("<") : std::string(1, static_cast<char>('Q' + planet));
}

std::string AspectGlyph(int aspect) {
  // A table, because the codes do not follow the aspect numbers throughout: 3 gives 35, "#", but 5
  // gives 39. Entry 0 is never used.
  static constexpr char Codes[12] = {0, 33, 34, 35, 36, 39, 37, 38, 40, 41, 43, 42};
  if (aspect < 1 || aspect > 11) return {};
  return std::string(1, Codes[aspect]);
}

platform::LOGFONT SymbolLogFont(platform::LOGFONT font) {
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  font.lfItalic = 0;
  font.lfUnderline = 0;
  font.lfStrikeOut = 0;
  platform::SetFaceName(font, SymbolFaceName);
  return font;
}

// The fonts are made from the two LOGFONT members, so those must stay declared before them. The
// key is kept as a pointer and the settings as references; all must outlive the window, since the
// destructor still uses the key.
TableWindow::TableWindow(platform::Window* parent, unsigned titleId, const char* placementKey,
                         model::Horoscope* h1, model::Horoscope* h2, platform::LOGFONT& font,
                         platform::COLORREF& color)
    : Window(parent, CaptionText(titleId)),
      Horoscope1(h1),
      Horoscope2(h2),
      LabelLogFont(font),
      GlyphLogFont(SymbolLogFont(font)),
      LabelFont(platform::CreateFontIndirect(LabelLogFont)),
      GlyphFont(platform::CreateFontIndirect(GlyphLogFont)),
      placementKey_(placementKey),
      font_(font),
      color_(color) {
  Attr.menu = "ZusatzMenu";
  // On a screen of 1200 by 900 this gives a window of 300 by 450 at 600, 225.
  Attr.x = static_cast<int>(ScreenWidth / 2);
  Attr.y = static_cast<int>(ScreenHeight / 4);
  Attr.w = static_cast<int>(ScreenWidth / 4);
  Attr.h = static_cast<int>(ScreenHeight / 2);
  Attr.style = TableStyle;
  Attr.noActivate = true;
  BindCommand(CmdFont, &TableWindow::OnFont);
}

TableWindow::~TableWindow() { SaveWindowPos(*this, placementKey_); }

void TableWindow::SetupWindow() {
  Window::SetupWindow();
  RestoreWindowPos(*this, placementKey_);
}

void TableWindow::GetWindowClass(platform::WindowClass& wc) {
  Window::GetWindowClass(wc);
  wc.background = LightGray;
  // IconName is pure virtual, so this must not run from the constructor.
  wc.icon = IconName();
}

void TableWindow::OnFont(platform::Message&) {
  // The dialog edits a copy, so cancelling leaves the setting untouched.
  platform::LOGFONT chosen = font_;
  const std::unique_ptr<platform::DeviceContext> dc = platform::GetDC(this);
  platform::CHOOSEFONT cf;
  cf.owner = this;
  cf.dc = dc.get();
  cf.lf = &chosen;
  cf.flags = platform::CF_SCREENFONTS | platform::CF_INITTOLOGFONTSTRUCT | platform::CF_EFFECTS |
             platform::CF_ANSIONLY | platform::CF_FORCEFONTEXIST;
  cf.rgbColors = color_;
  if (platform::ChooseFont(cf)) {
    font_ = chosen;
    color_ = cf.rgbColors;
  }
}

}  // namespace app
