// Services of the system: cursors, screen size, tick count, beep, system colours,
// the module's file name, the current directory and the locale's day and month names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class QCursor;

namespace platform {

QCursor QtCursorOf(Cursor c);
// The cursor of the whole program (the wait cursor while a chart is built).
void SetCursor(Cursor c);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);
// The work areas of the connected screens (each less its panels) in screen
// coordinates, the primary screen first.
std::vector<RECT> GetMonitorWorkAreas();

// Milliseconds since an arbitrary start, wrapping like a 32-bit counter.
std::uint32_t GetTickCount();
void MessageBeep(UINT type);
// The beeps made so far, for the tests.
int MessageBeepCount();

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
// COLORREF 0x00BBGGRR of the palette's colours.
std::uint32_t GetSysColor(int index);

// Bytes of memory the system can still give (MemAvailable), 0 when unknown.
std::uint64_t GetFreeSpace();

// Repaints every window of the program (an area of the screen without a window
// of its own, such as the splash picture's, is the window system's).
void InvalidateAllWindows();

// The program file's full path; its folder with a trailing '/'.
std::string GetModuleFileName();
bool SetCurrentDirectory(const std::string& dir);

// Day names Monday to Sunday (index 0..6) and month names January to December
// (0..11) of the user's locale, windows-1252.
std::string LocaleDayName(int index);
std::string LocaleMonthName(int index);

}  // namespace platform
