#include "app/dialogs/recorddialogs.h"

#include <algorithm>

#include "app/main/session.h"
#include "app/lists/recordlists.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

constexpr unsigned TextErrorCaption = 1005;
constexpr unsigned TextSaveChanges = 1189;
constexpr int MessageLength = 79;

std::string Loaded(unsigned id) {
  std::string s = platform::LoadString(id);
  if (s.size() > MessageLength) s.resize(MessageLength);
  return s;
}

}  // namespace

ListLink PersonListLink{[](platform::Window* parent, std::string_view openAt, platform::UINT reply,
                           bool closeAfterPick) {
                          Session.PickedPersonName = std::string(openAt);
                          ShowPersonList(parent, reply, closeAfterPick);
                        },
                        [] { return Session.PickedPersonName; }};
ListLink PlaceListLink{[](platform::Window* parent, std::string_view openAt, platform::UINT reply,
                          bool closeAfterPick) {
                         Session.PickedPlaceName = std::string(openAt);
                         ShowPlaceList(parent, reply, closeAfterPick);
                       },
                       [] { return Session.PickedPlaceName; }};

bool OpenList(const ListLink& list, platform::Window* parent, std::string_view openAt,
              platform::UINT reply) {
  if (!list.Open) return false;
  list.Open(parent, openAt, reply, true);
  return true;
}

std::string PickedName(const ListLink& list) {
  if (!list.Picked) return {};
  std::string name = list.Picked();
  if (name.size() > 30) name.resize(30);
  return name;
}

std::string FormatString(unsigned id, std::string_view text) {
  std::string s = Loaded(id);
  const std::size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, text);
  return s;
}

std::string FormatString(unsigned id, long first, long second) {
  std::string s = Loaded(id);
  std::size_t from = 0;
  for (long v : {first, second}) {
    const std::size_t at = s.find("%i", from);
    if (at == std::string::npos) break;
    const std::string n = std::to_string(v);
    s.replace(at, 2, n);
    from = at + n.size();
  }
  return s;
}

void RefuseField(platform::Dialog* dialog, const std::string& text, int focusId) {
  platform::MessageBox(dialog, text, Loaded(TextErrorCaption),
                       platform::MB_ICONSTOP | platform::MB_OK);
  if (platform::Window* field = dialog->GetDlgItem(focusId)) field->SetFocus();
}

std::string ControlText(const platform::Dialog* dialog, int id, int maxChars) {
  std::string buffer(static_cast<std::size_t>(maxChars) + 1, '\0');
  const int n = dialog->GetDlgItemText(id, buffer.data(), maxChars + 1);
  buffer.resize(static_cast<std::size_t>(std::max(n, 0)));
  return buffer;
}

bool OnlyBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool MayReplace(platform::Dialog* dialog, const ShownRecord& shown, const std::string& key,
                unsigned replaceText, std::string_view storedName) {
  if (key == shown.Key) return true;
  return platform::MessageBox(dialog, FormatString(replaceText, storedName), dialog->Title(),
                              platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES;
}

int AskSaveChanges(platform::Dialog* dialog, std::string_view name) {
  return platform::MessageBox(dialog, FormatString(TextSaveChanges, name), dialog->Title(),
                              platform::MB_ICONQUESTION | platform::MB_YESNOCANCEL);
}

}  // namespace app
