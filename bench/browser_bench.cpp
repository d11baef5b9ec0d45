// Fills a persons file with 100,000 persons, then opens the person list over it
// (offscreen) and times each step a user takes: the open with the first page,
// pages down and up, the jump to the end and back, cursor steps at the edge of
// the page, and drags of the vertical thumb to several positions. Each step is
// timed with the repaint it asks for: the window paints later, from the event
// loop, so the step's time runs until the posted events are delivered. Prints
// each step's time in milliseconds and the paints it took.
//
//   browser_bench [count] [folder]
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/lists/recordlists.h"
#include "app/main/verozapp.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"

namespace {

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

PaintCounter Paints;

// The step, then the events it posted (the repaint among them).
double Ms(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void Report(const char* step, double ms) {
  std::printf("%-36s %9.3f ms%s\n", step, ms, ms < 10.0 ? "" : "   (over 10 ms)");
}

std::string PersonName(std::mt19937& rng, int i) {
  static const char* const first[] = {"Anna", "Hans", "Eva", "Max", "Lea", "Urs", "Rita", "Beat"};
  std::string name;
  for (int k = 0; k < 8; ++k) name += static_cast<char>('A' + rng() % 26);
  return name + ", " + first[i % 8] + " " + std::to_string(i);
}

void FillPersons(int count) {
  model::OpenPersonFile();
  engine::FileBlock* fb = model::PersonFile.Block;
  std::mt19937 rng(4711);
  for (int i = 0; i < count; ++i) {
    model::PersonRecord r;
    model::ClearPersonRecord(r);
    r.Name.Assign(PersonName(rng, i));
    r.BirthPlace.Assign("Bern");
    const model::PersonBytes bytes = model::EncodePersonRecord(r);
    std::int32_t ref = 0;
    engine::AddRecord(fb, ref, bytes.data());
    engine::AddKey(fb, 1, ref, model::MakePersonKey(r.Name.View()));
    if (!engine::DbOk) {
      std::fprintf(stderr, "filling failed at %d: %d\n", i, engine::DbError);
      std::exit(1);
    }
  }
  model::ClosePersonFile();
}

void Report(const char* step, double ms, const app::BTreeBrowser& list) {
  std::printf("%-36s %9.3f ms%s   %d paint%s, cursor %s\n", step, ms,
              ms < 10.0 ? "" : "   (over 10 ms)", Paints.paints, Paints.paints == 1 ? "" : "s",
              list.CurrentKeyText().c_str());
  Paints.paints = 0;
}

// Watches the list and every widget in it.
void WatchPaints(QWidget* w) {
  w->installEventFilter(&Paints);
  for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(&Paints);
}

void Send(platform::Window* w, platform::UINT message, platform::WPARAM wParam,
          platform::LPARAM lParam = 0) {
  platform::SendMessage(w, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string folder =
      argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "veroz-browser-bench";
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  platform::SetProgramDirectory(folder);
  app::ScreenWidth = 1280;
  app::ScreenHeight = 1024;
  engine::DbInit(0, 1 << 22, 0);
  std::printf("filling %d persons: %.0f ms\n", count, Ms([&] { FillPersons(count); }));

  platform::Window opener(nullptr, "Opener");
  opener.Create();
  model::OpenPersonFile();
  app::PersList* list = nullptr;
  Report("open with the first page", Ms([&] {
           list = dynamic_cast<app::PersList*>(app::ShowPersonList(&opener, app::MsgPick1, false));
         }));
  if (list == nullptr) return 1;
  std::printf("(%d visible rows)\n", list->VisibleRows);
  WatchPaints(list->Widget()->window());
  for (int i = 1; i <= 3; ++i)
    Report("page down", Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_NEXT); }), *list);
  Report("page up", Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_PRIOR); }), *list);
  Send(list, platform::WM_KEYDOWN, platform::VK_CONTROL);
  Report("Ctrl+End (last page)", Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_END); }),
         *list);
  Report("Ctrl+Home (first page)", Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_HOME); }),
         *list);
  Send(list, platform::WM_KEYUP, platform::VK_CONTROL);
  for (int i = 1; i < list->VisibleRows; ++i) Send(list, platform::WM_KEYDOWN, platform::VK_DOWN);
  Report("down on the last row (scroll)",
         Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_DOWN); }), *list);
  Report("up within the page", Ms([&] { Send(list, platform::WM_KEYDOWN, platform::VK_UP); }),
         *list);
  for (int pos : {32, 1, 16, 48, 62, 63, 0}) {
    char step[64];
    std::snprintf(step, sizeof step, "thumb to %d", pos);
    Report(step, Ms([&] {
             Send(list, platform::WM_VSCROLL, platform::SB_THUMBTRACK,
                  platform::MAKELONG(static_cast<std::uint16_t>(pos), 0));
             Send(list, platform::WM_VSCROLL, platform::SB_ENDSCROLL, 0);
           }),
           *list);
  }
  Report("refresh ('+')", Ms([&] { Send(list, platform::WM_CHAR, '+'); }), *list);
  Report("search \"M\"", Ms([&] { Send(list, platform::WM_CHAR, 'M'); }), *list);
  Report("paint of the whole window", Ms([&] { list->Widget()->repaint(); }), *list);
  platform::DestroyWindow(list);
  model::ClosePersonFile();
  engine::DbExit();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(folder);
  return 0;
}
