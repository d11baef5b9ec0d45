// The person and place lists: modeless popups owned by the dialog that opened
// them, over the name key of the persons or places file. A pick (double click or
// Enter) stores the record's name where the opener reads it and sends the
// opener its reply message.
//
// An opener destroys its lists (CloseRecordLists) before it closes the files
// they read; a list whose file was closed under it shows and reads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/main/session.h"
#include "app/lists/recordbrowser.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordrows.h"

namespace app {

inline constexpr platform::UINT MsgPick1 = 900;
inline constexpr platform::UINT MsgPick2 = 901;
inline constexpr platform::UINT MsgPick3 = 902;

inline constexpr int ListRowCount = 64;
// No list reaches further down the screen than this.
inline constexpr int ListBottomLimit = 664;

class RecordList : public IndexBrowser {
 public:
  RecordList(platform::Window* parent, std::string title, const Setup& setup, engine::DbFile& file,
             std::uint8_t* recordBytes, std::string placementKey, platform::UINT replyMessage,
             bool closeAfterPick, bool postReply,
             std::string (*recordKey)(const void* record, int keyNr), unsigned goneText);
  ~RecordList() override;

  void SetupWindow() override;
  // Only while the file it was opened on is still open.
  bool HasRows() const override;

  platform::UINT ReplyMessage;
  bool CloseAfterPick;

 protected:
  // The record read for a pick, or nothing (read false): sets the picked name.
  virtual void TakePick(bool read) = 0;

 private:
  void OnPick(platform::Message& m);
  // The row's record, read by its reference and, when that slot now holds
  // another record, by the row's key; false when it is gone.
  bool ReadRowRecord();

  engine::DbFile& file_;
  engine::FileBlock* block_;
  std::uint8_t* bytes_;
  std::string placementKey_;
  bool postReply_;
  platform::WindowRef opener_;
  std::string (*recordKey_)(const void* record, int keyNr);
  unsigned goneText_;
};

class PlaceList : public RecordList {
 public:
  PlaceList(platform::Window* parent, std::string title, const Setup& setup,
            platform::UINT replyMessage, bool closeAfterPick);
  int FormatRow(model::BrowserRow& row) override;

  model::CompassWords CompassTexts;

 protected:
  void TakePick(bool read) override;
};

class PersList : public RecordList {
 public:
  PersList(platform::Window* parent, std::string title, const Setup& setup,
           platform::UINT replyMessage, bool closeAfterPick);
  int FormatRow(model::BrowserRow& row) override;

 protected:
  void TakePick(bool read) override;
};

// Open a list at Session.PickedPlaceName / PickedPersonName (emptied) and return at once;
// the shown list, or null when it could not be built.
platform::Window* ShowPlaceList(platform::Window* parent, platform::UINT replyMessage,
                                bool closeAfterPick);
platform::Window* ShowPersonList(platform::Window* parent, platform::UINT replyMessage,
                                 bool closeAfterPick);

// Destroys the lists that owner opened; the opener calls it before it closes
// the persons or places file.
void CloseRecordLists(platform::Window* owner);

}  // namespace app
