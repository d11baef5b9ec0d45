/*
 * Builds the person and place list windows and carries a picked record back to the window that
 * opened them. The show functions fill a Setup, create the list and hand it to the application;
 * from then on the row source fills a shared byte buffer and FormatRow decodes it into a text
 * line. A pick reads the record again into that same buffer, TakePick puts its name in Session,
 * and only then does the opener get its reply message. The byte buffers and the Session buffers
 * are shared by every list of the same record type, so they hold just the record read last.
 */
#include "app/lists/recordlists.h"

#include <algorithm>
#include <vector>

#include "app/main/session.h"
#include "app/main/verozapp.h"
#include "app/main/windowplacement.h"
#include "engine/dbcodes.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/format.h"
#include "model/recordfiles.h"
#include "model/utilities.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

// The bytes the row source reads each row's record into.
model::PlaceBytes ListPlaceBytes{};
model::PersonBytes ListPersonBytes{};

enum { PlacementBottom = 10 };

constexpr unsigned TextPersonNotFound = 1014;
constexpr unsigned TextPlaceNotFound = 1030;

// A string-table text read into a buffer of size bytes (its null included).
std::string Text(unsigned id, int size) {
  // The vector starts zero-filled, so an id that loads nothing gives an empty string.
  std::vector<char> buffer(static_cast<std::size_t>(size));
  platform::LoadString(id, buffer.data(), size);
  return buffer.data();
}

std::string Padded(unsigned id, int size, std::uint8_t width) {
  return model::PadRight(Text(id, size), width);
}

// Every key of the file: one character 0 up to one character 255.
void SetWholeRange(IndexBrowser::Setup& setup) {
  setup.LinesPerRow = 1;
  setup.RowCount = ListRowCount;
  setup.KeyNr = model::NameKeyNumber;
  // The explicit length keeps the zero character; built from a plain literal, the string would end
  // before it and be empty.
  setup.LowKey = std::string(1, '\0');
  setup.HighKey = std::string(1, '\xFF');
}

// Sizes the window from the screen, the right edge being the given fraction of its width. With
// 1920 x 1080 and 4/5, left is 38 and right 1536, so W is 1498; nine tenths of the height would be
// 972, the limit cuts that to 664, and with top at 21 H becomes 643.
void SetRectangle(IndexBrowser::Setup& setup, int rightNumerator, int rightDenominator) {
  const int left = ScreenWidth / 50;
  const int top = ScreenHeight / 50;
  const int right = ScreenWidth * rightNumerator / rightDenominator;
  const int bottom = std::min(ScreenHeight * 9 / 10, ListBottomLimit);
  setup.X = left;
  setup.Y = top;
  setup.W = right - left;
  setup.H = bottom - top;
}

platform::Window* MakeListWindow(RecordList* list) {
  if (!list->Built()) {
    delete list;
    return nullptr;
  }
  if (platform::Application() != nullptr) return platform::Application()->MakeWindow(list);
  if (!list->Create()) {
    platform::DestroyWindow(list);
    return nullptr;
  }
  return list;
}

}  // namespace

RecordList::RecordList(platform::Window* parent, std::string title, const Setup& setup,
                       engine::DbFile& file, std::uint8_t* recordBytes, std::string placementKey,
                       platform::UINT replyMessage, bool closeAfterPick, bool postReply,
                       std::string (*recordKey)(const void* record, int keyNr), unsigned goneText)
    : IndexBrowser(parent, std::move(title), setup),
      ReplyMessage(replyMessage),
      CloseAfterPick(closeAfterPick),
      file_(file),
      block_(setup.File),
      bytes_(recordBytes),
      placementKey_(std::move(placementKey)),
      postReply_(postReply),
      opener_(parent),
      recordKey_(recordKey),
      goneText_(goneText) {
  Attr.style |= platform::WS_VISIBLE;
  Bind(platform::WM_LBUTTONDBLCLK, &RecordList::OnPick);
}

RecordList::~RecordList() { SaveWindowPos(*this, placementKey_.c_str()); }

// A remembered position may reach below the limit, so its bottom edge is pulled up while the top
// stays: a saved 700 becomes 664. This comes before the base class sets up the window.
void RecordList::SetupWindow() {
  if (RestoreWindowPos(*this, placementKey_.c_str())) {
    platform::WindowPos pos{};
    if (GetWindowPlacement(pos) && pos[PlacementBottom] > ListBottomLimit) {
      pos[PlacementBottom] = ListBottomLimit;
      SetWindowPlacement(pos);
    }
  }
  IndexBrowser::SetupWindow();
}

bool RecordList::HasRows() const {
  // Comparing the block with the one stored at construction also rules out a file since reopened
  // on another block. The null test keeps a list made without a block from matching a closed file
  // whose block is null too.
  return IndexBrowser::HasRows() && file_.Block == block_ && block_ != nullptr;
}

bool RecordList::ReadRowRecord() {
  const std::string key = CurrentKeyText();
  // Tests the latest database call, as DbOk is read anew each time. The order matters: the bytes
  // are looked at only after a successful read, and a live record counts only if its first key is
  // still the row's key.
  auto isRow = [&] {
    return engine::DbOk && engine::IsLiveRecord(bytes_) && recordKey_(bytes_, 1) == key;
  };
  engine::GetRecordRetry(file_, CurrentRecordRef(), bytes_);
  if (isRow()) return true;
  // The key search runs only when the read worked but found a different or deleted record. After a
  // failed read the error stays set, so OnPick can tell a missing record from another failure.
  if (engine::DbOk) model::FindByKey(file_, key, bytes_);
  return isRow();
}

void RecordList::OnPick(platform::Message&) {
  bool read = false;
  if (CurrentRecordRef() != 0 && HasRows()) {
    read = ReadRowRecord();
    if (!read) engine::UnlockFileBlock(file_.Block);
    // Deleted since the row was read (here or at another station): say so and
    // show the rows as they are now.
    if (!read && (engine::DbOk || engine::DbError == engine::code::KeyNotFound)) {
      engine::ResetDbError();
      platform::MessageBox(this, platform::LoadString(goneText_), Title(), platform::MB_ICONSTOP);
      Refresh();
    }
  }
  // Must precede the reply, since the opener reads the picked name from Session. An unsuccessful
  // pick empties the name but still replies.
  TakePick(read);
  // A sent reply runs the opener's handler at once, and that may destroy this list through
  // CloseRecordLists. The reference shows whether the window still exists before a member is
  // touched again.
  const platform::WindowRef self(this);
  // The opener may be gone: the reply then goes nowhere.
  if (platform::Window* opener = opener_.Get()) {
    if (postReply_)
      platform::PostMessage(opener, ReplyMessage, 0, 0);
    else
      platform::SendMessage(opener, ReplyMessage, 0, 0);
  }
  if (self && CloseAfterPick) CloseWindow();
}

PlaceList::PlaceList(platform::Window* parent, std::string title, const Setup& setup,
                     platform::UINT replyMessage, bool closeAfterPick)
    : RecordList(parent, std::move(title), setup, model::PlaceFile, ListPlaceBytes.data(),
                 "PlaceList", replyMessage, closeAfterPick, false, model::PlaceRecordKey,
                 TextPlaceNotFound) {
  CompassTexts.East = Text(1015, 10);
  CompassTexts.West = Text(1016, 10);
  CompassTexts.South = Text(1017, 10);
  CompassTexts.North = Text(1018, 10);
}

int PlaceList::FormatRow(model::BrowserRow& row) {
  // With this status the buffer doesn't hold the row's record, so the line is made from the key
  // alone.
  if (row.Status == -1) {
    row.Lines[0] = model::UnreadableRowText(row.Key);
    return 0;
  }
  Session.ListPlaceBuffer = model::DecodePlaceRecord(ListPlaceBytes.data());
  row.Lines[0] = model::PlaceRowText(Session.ListPlaceBuffer, CompassTexts);
  return 0;
}

void PlaceList::TakePick(bool read) {
  if (!read) {
    model::ClearPlaceRecord(Session.ListPlaceBuffer);
    Session.PickedPlaceName.clear();
    return;
  }
  // Decoded again because painting rows overwrites the Session buffer; the bytes now hold what
  // ReadRowRecord fetched.
  Session.ListPlaceBuffer = model::DecodePlaceRecord(ListPlaceBytes.data());
  Session.PickedPlaceName = std::string(Session.ListPlaceBuffer.Name.View());
}

PersList::PersList(platform::Window* parent, std::string title, const Setup& setup,
                   platform::UINT replyMessage, bool closeAfterPick)
    : RecordList(parent, std::move(title), setup, model::PersonFile, ListPersonBytes.data(),
                 "PersList", replyMessage, closeAfterPick, true, model::PersonRecordKey,
                 TextPersonNotFound) {}

int PersList::FormatRow(model::BrowserRow& row) {
  if (row.Status == -1) {
    row.Lines[0] = model::UnreadableRowText(row.Key);
    return 0;
  }
  Session.ListPersonBuffer = model::DecodePersonRecord(ListPersonBytes.data());
  row.Lines[0] = model::PersonRowText(Session.ListPersonBuffer);
  return 0;
}

void PersList::TakePick(bool read) {
  if (!read) {
    model::ClearPersonRecord(Session.ListPersonBuffer);
    Session.PickedPersonName.clear();
    return;
  }
  Session.ListPersonBuffer = model::DecodePersonRecord(ListPersonBytes.data());
  Session.PickedPersonName = std::string(Session.ListPersonBuffer.Name.View());
}

platform::Window* ShowPlaceList(platform::Window* parent, platform::UINT replyMessage,
                                bool closeAfterPick) {
  model::ClearPlaceRecord(Session.ListPlaceBuffer);
  const std::string caption = Text(1019, 80);
  IndexBrowser::Setup setup;
  setup.Header = model::PadRight(
      Padded(1020, 10, 31) + Padded(1021, 10, 8) + Padded(1022, 10, 15) + Padded(1023, 10, 15),
      model::RecordRowLength);
  // The starting key has to be taken before the name is cleared. Clearing it means a list closed
  // without a pick leaves no old name behind.
  setup.InitialKey = model::MakePlaceKey(Session.PickedPlaceName);
  Session.PickedPlaceName.clear();
  SetWholeRange(setup);
  SetRectangle(setup, 4, 5);
  const bool opened = !model::PlaceFileOpen;
  if (opened) model::OpenPlaceFile();
  platform::Window* shown = nullptr;
  // Tested again because opening can fail; the result is then null.
  if (model::PlaceFileOpen) {
    setup.File = model::PlaceFile.Block;
    setup.RecordBuffer = ListPlaceBytes.data();
    shown = MakeListWindow(new PlaceList(parent, caption, setup, replyMessage, closeAfterPick));
  }
  if (opened) model::ClosePlaceFile();
  return shown;
}

platform::Window* ShowPersonList(platform::Window* parent, platform::UINT replyMessage,
                                 bool closeAfterPick) {
  model::ClearPersonRecord(Session.ListPersonBuffer);
  const std::string caption = Text(1024, 80);
  IndexBrowser::Setup setup;
  // The column titles take 30 + 1 + 30 = 61 characters, and the outer call fills the line up to
  // the row length.
  setup.Header =
      model::PadRight(Padded(1025, 30, 30) + " " + Padded(1026, 30, 30), model::RecordRowLength);
  setup.InitialKey = model::MakePersonKey(Session.PickedPersonName);
  Session.PickedPersonName.clear();
  SetWholeRange(setup);
  SetRectangle(setup, 2, 3);
  const bool opened = !model::PersonFileOpen;
  if (opened) model::OpenPersonFile();
  platform::Window* shown = nullptr;
  if (model::PersonFileOpen) {
    setup.File = model::PersonFile.Block;
    setup.RecordBuffer = ListPersonBytes.data();
    shown = MakeListWindow(new PersList(parent, caption, setup, replyMessage, closeAfterPick));
  }
  if (opened) model::ClosePersonFile();
  return shown;
}

void CloseRecordLists(platform::Window* owner) {
  if (owner == nullptr) return;
  // Works on a copy, as deleting a child changes the owner's own list during the loop. The cast
  // spares children that aren't record lists, and each deletion also saves that list's position.
  const std::vector<platform::Window*> children = owner->Children();
  for (platform::Window* child : children) {
    if (dynamic_cast<RecordList*>(child) != nullptr) delete child;
  }
}

}  // namespace app
