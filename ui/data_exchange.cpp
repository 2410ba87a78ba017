/*
 * Moves values between a dialog's controls and the program fields bound to them, and parses
 * integers typed into edits. Show writes each bound field into its control. Read reads every
 * control first, refusing with a warning and refocusing the control when an integer is bad, and
 * only then stores the values. A check binding may point at a bool or at an int holding 1 or 0.
 */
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

// Spaces and tabs around the number are trimmed, so " 42 " gives 42. Empty or blank text fails, as
// does "4x", because strtol stops at 'x'. Values outside int also fail, even where long is wider.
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
// Warns over the dialog, moves focus back to the offending control and returns false, so callers
// can return its result directly.
bool Refuse(Dialog& dialog, int id, const std::string& message) {
  MessageBox(message, kProgramCaption, platform::kMbOk | platform::kMbIconWarning, &dialog);
  dialog.Item(id).SetFocus();
  return false;
}

using Value = std::variant<std::monostate, std::string, int, bool>;

// Reads one bound control; false after the refusal message.
bool ReadOne(Dialog& dialog, const FieldBindings::Binding& b, Value* value) {
  using Kind = FieldBindings::Kind;
  switch (b.kind) {
    case Kind::Text: *value = dialog.GetItemText(b.id); return true;
    case Kind::Int:
    case Kind::IntInRange: {
      int v = 0;
      if (b.kind == Kind::Int && !GetInt(dialog, b.id, &v)) return false;
      if (b.kind == Kind::IntInRange && !GetIntInRange(dialog, b.id, b.minimum, b.maximum, &v)) return false;
      *value = v;
      return true;
    }
    case Kind::Check: *value = dialog.Button(b.id).GetCheck(); return true;
    case Kind::Radio: *value = dialog.GetCheckedRadio(b.id); return true;
    case Kind::Index: *value = dialog.Combo(b.id).GetCurSel(); return true;
  }
  // A kind the switch does not list counts as a refusal but shows no message.
  return false;
}

// A string value goes through a string pointer and an int through an int pointer. A bool goes to a
// bool pointer, or to an int as 1 or 0. An empty value stores nothing.
void Store(const FieldBindings::Binding& b, const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) *std::get<std::string*>(b.field) = *text;
  else if (const auto* number = std::get_if<int>(&value)) *std::get<int*>(b.field) = *number;
  else if (const auto* on = std::get_if<bool>(&value)) {
    if (bool* const* flag = std::get_if<bool*>(&b.field)) **flag = *on;
    else *std::get<int*>(b.field) = *on ? 1 : 0;
  }
}
}  // namespace

bool GetInt(Dialog& dialog, int id, int* value) {
  if (!ParseInteger(dialog.GetItemText(id), value)) return Refuse(dialog, id, IntegerMessage());
  return true;
}

// Both bounds are inclusive: with 0 and 10, the text 11 is refused with "between 0 and 10".
bool GetIntInRange(Dialog& dialog, int id, int minimum, int maximum, int* value) {
  int v = 0;
  if (!ParseInteger(dialog.GetItemText(id), &v) || v < minimum || v > maximum)
    return Refuse(dialog, id, IntegerRangeMessage(minimum, maximum));
  *value = v;
  return true;
}

void FieldBindings::Show(Dialog& dialog) const {
  for (const Binding& b : bindings_) {
    switch (b.kind) {
      case Kind::Text: dialog.SetItemText(b.id, *std::get<std::string*>(b.field)); break;
      case Kind::Int:
      case Kind::IntInRange: dialog.SetItemInt(b.id, *std::get<int*>(b.field)); break;
      case Kind::Check:
        if (auto* flag = std::get_if<bool*>(&b.field)) dialog.Button(b.id).SetCheck(**flag);
        else dialog.Button(b.id).SetCheck(*std::get<int*>(b.field) != 0);
        break;
      case Kind::Radio: dialog.CheckRadio(b.id, *std::get<int*>(b.field)); break;
      case Kind::Index: dialog.Combo(b.id).SetCurSel(*std::get<int*>(b.field)); break;
    }
  }
}

bool FieldBindings::Read(Dialog& dialog) const {
  std::vector<Value> values(bindings_.size());
  for (std::size_t i = 0; i < bindings_.size(); ++i)
    if (!ReadOne(dialog, bindings_[i], &values[i])) return false;
  // Storing waits until every control has been read, so one refusal leaves all fields unchanged.
  for (std::size_t i = 0; i < bindings_.size(); ++i) Store(bindings_[i], values[i]);
  return true;
}

}  // namespace ui
