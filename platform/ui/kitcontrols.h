// The kit's status bar, progress gauge and tool palette, each answering the
// messages of its window class; and the kit's start-up functions.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialogtemplate.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/messagewidget.h"

namespace platform {

constexpr UINT KIT_PROGRESS_SETRANGE = WM_USER + 2;  // lParam: low word low, high word high
constexpr UINT KIT_PROGRESS_SETPOS = WM_USER + 3;    // wParam: position
constexpr UINT KIT_TOOLBOX_ISDOWN = WM_USER + 52;    // wParam: button id
constexpr UINT KIT_TOOLBOX_SETSTATE = WM_USER + 53;  // wParam: button id, lParam: state
constexpr UINT KIT_STATUS_SETPANE = WM_USER + 53;    // wParam: pane 1.., lParam: const char*
constexpr UINT KIT_TOOLBOX_ADD = WM_USER + 55;       // lParam: const ToolboxButton*

// A status bar of panes; the whole text can also be set as its window text.
class StatusBar : public QLabel, public MessageWidget {
 public:
  StatusBar(int panes, QWidget* parent);
  bool WndProc(Message& m) override;
  std::string PaneText(int pane) const;  // pane 1..
 private:
  void Show();
  std::vector<std::string> panes_;
};

class ProgressGauge : public QProgressBar, public MessageWidget {
 public:
  explicit ProgressGauge(QWidget* parent);
  bool WndProc(Message& m) override;
};

// One button of the tool palette as the program fills it: the id, the released and
// pressed pictures and the kit's constant words. The pictures are bitmap handles as
// LoadBitmap gives them for a bitmap resource number (null for none); the palette
// keeps its own share of each, so the program may delete its handles at any time.
struct ToolboxButton {
  std::int16_t id = 0;
  Bitmap upBitmap;
  std::int16_t word3 = 6;
  Bitmap downBitmap;
  std::int16_t word5 = 6;
  std::int16_t zeros[5] = {0, 0, 0, 0, 0};
  std::int16_t ones[2] = {1, 1};
  std::int16_t tail[2] = {0, 0};
};

// A palette of toggle buttons in columns and rows, painted by itself; a left press
// on a button toggles it.
class ToolPalette : public QWidget, public MessageWidget {
 public:
  ToolPalette(int columns, int rows, QWidget* parent, Qt::WindowFlags flags);
  bool WndProc(Message& m) override;
  bool IsDown(int id) const;
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  QRect CellRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  struct Button {
    int id;
    QPixmap up, down;
    bool isDown;
  };
  void Fit();
  int columns_, rows_;
  std::vector<Button> buttons_;
};

class Window;

// The kit's status bar made by code: a visible child control id of parent at x, y,
// w x h pixels with the given number of panes; null when parent has no window.
Window* CreateKitStatusBar(Window* parent, int id, int x, int y, int w, int h, int panes);

// The widget of a kit control kind of a dialog template, or null.
QWidget* MakeKitWidget(const ControlTemplate& t, QWidget* parent);

// The kit is part of the program: these start-up calls only report success.
bool INITTOOLBOX();
bool TOOLBOXLOADDLLS(int mask);
void TOOLBOXFREEALLDLLS();

}  // namespace platform
