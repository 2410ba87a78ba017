// Qt's key codes and the key codes dialog code is written against.
#include <Qt>

#include "ui/internal_widgets.h"

namespace ui {
namespace {

// Each pair is searched front to back in both directions. Key_Return and Key_Enter both give
// VK_RETURN, so QtKeyOf(VK_RETURN) finds the earlier entry, Key_Return.
constexpr struct {
  int qt;
  int vk;
} kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

int VirtualKeyOf(int qtKey) {
  // Letter and digit key codes pass through unchanged in both directions.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // Function keys map by offset: Key_F3 is two past Key_F1, so it gives VK_F1 + 2.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const auto& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  // 0 for a key that neither range nor the table covers.
  return 0;
}

int QtKeyOf(int virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24) return Qt::Key_F1 + (virtualKey - VK_F1);
  for (const auto& k : kKeys)
    if (k.vk == virtualKey) return k.qt;
  return 0;
}

}  // namespace ui
