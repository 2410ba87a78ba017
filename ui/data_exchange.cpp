#include "ui/data_exchange.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "ui/dialog.h"
#include "ui/interaction.h"

namespace ui {

std::string IntegerMessage() { return "Please enter an integer."; }

std::string IntegerRangeMessage(int minimum, int maximum) {
  return "Please enter an integer between " + std::to_string(minimum) + " and " + std::to_string(maximum) + ".";
}

bool ParseInteger(const std::string& text, int* value) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(" \t");
  const std::string digits = text.substr(first, last - first + 1);
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (*end || end == digits.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

namespace {
bool Refuse(Dialog& dialog, int id, const std::string& message) {
  MessageBox(message, kProgramCaption, platform::kMbOk | platform::kMbIconWarning, &dialog);
  dialog.Item(id).SetFocus();
  return false;
}
}  // namespace

bool GetInt(Dialog& dialog, int id, int* value) {
  if (!ParseInteger(dialog.GetItemText(id), value)) return Refuse(dialog, id, IntegerMessage());
  return true;
}

bool GetIntInRange(Dialog& dialog, int id, int minimum, int maximum, int* value) {
  int v = 0;
  if (!ParseInteger(dialog.GetItemText(id), &v) || v < minimum || v > maximum)
    return Refuse(dialog, id, IntegerRangeMessage(minimum, maximum));
  *value = v;
  return true;
}

}  // namespace ui
