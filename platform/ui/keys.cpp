/*
 * Translates between Qt key numbers and virtual key codes through one table that both directions
 * search from the top. Digits and capital letters are not in it and pass through by value;
 * anything else gives 0 one way and Qt::Key_unknown the other.
 */
#include "platform/ui/keys.h"

#include <Qt>
#include <iterator>

namespace platform {

namespace {

struct KeyPair {
  int qt;
  WPARAM vk;
};

// Order matters: Return and Enter both give VK_RETURN, and the reverse search stops at the first
// match, so VK_RETURN comes back as Qt::Key_Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Delete, VK_DELETE}, {Qt::Key_F1, VK_F1},
    {Qt::Key_F2, VK_F2},          {Qt::Key_F3, VK_F3},         {Qt::Key_F4, VK_F4},
};

}  // namespace

WPARAM VirtualKeyOf(int qtKey) {
  for (const KeyPair& k : kKeys) {
    if (k.qt == qtKey) return k.vk;
  }
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return static_cast<WPARAM>(qtKey);  // digits and letters share their codes
  return 0;
}

int QtKeyOf(WPARAM vk) {
  for (const KeyPair& k : kKeys) {
    if (k.vk == vk) return k.qt;
  }
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
  return Qt::Key_unknown;
}

}  // namespace platform
