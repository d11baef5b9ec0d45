// What the record dialogs and the choose dialogs share: the links to the person
// and place list windows, the stop box of a refused field, and their texts with
// a name or a range filled in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"
#include "platform/ui/winmessages.h"

namespace app {

// The replies of the list windows to the dialog that opened them; in a namespace
// of their own, so that the list windows may name them too.
namespace lists {
constexpr platform::UINT MsgPick1 = 900;
constexpr platform::UINT MsgPick2 = 901;
constexpr platform::UINT MsgPick3 = 902;
}  // namespace lists

// A list window as the dialogs open it. Open shows the list owned by parent,
// opened at the name openAt, and returns at once; on a pick the list stores the
// picked name (empty when the record is gone) and sends or posts reply (wParam 0,
// lParam 0) to parent. Picked then gives that name. Both are the program's
// person and place lists unless a test puts its own; while Open is not set a
// list button does nothing.
struct ListLink {
  std::function<void(platform::Window* parent, std::string_view openAt, platform::UINT reply,
                     bool closeAfterPick)>
      Open;
  std::function<std::string()> Picked;
};
extern ListLink PersonListLink;
extern ListLink PlaceListLink;

// Opens the list when it is linked; false when it is not.
bool OpenList(const ListLink& list, platform::Window* parent, std::string_view openAt,
              platform::UINT reply);
// The name the list picked last; empty when nothing was picked.
std::string PickedName(const ListLink& list);

// String id (at most 79 characters) with "%s" replaced by text and the "%i"
// in turn by the numbers; the text is never read as a format.
std::string FormatString(unsigned id, std::string_view text);
std::string FormatString(unsigned id, long first, long second);

// The stop box (caption string 1005 "Error", stop icon, OK) owned by the dialog,
// then the focus to its control focusId.
void RefuseField(platform::Dialog* dialog, const std::string& text, int focusId);

// The text of a dialog's control, at most maxChars characters.
std::string ControlText(const platform::Dialog* dialog, int id, int maxChars);
// True when text holds nothing but blanks (or nothing).
bool OnlyBlanks(std::string_view text);

// Whether a record dialog shows what is stored: the record's bytes as the
// fields gave them when it was shown or saved, and the key of the stored record
// it shows (empty for a new entry).
struct ShownRecord {
  std::string Bytes;
  std::string Key;
};
// Saving under key replaces another stored record (storedName, found by the
// caller) only when the user says so in the box of string replaceText.
bool MayReplace(platform::Dialog* dialog, const ShownRecord& shown, const std::string& key,
                unsigned replaceText, std::string_view storedName);
// OK on changed fields: IDYES to save them first, IDNO to go on without, IDCANCEL
// to stay in the dialog.
int AskSaveChanges(platform::Dialog* dialog, std::string_view name);

}  // namespace app
