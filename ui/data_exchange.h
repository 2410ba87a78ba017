#pragma once
// Reading checked values out of controls, with the framework's standard
// messages: a bad entry is reported, the control gets the focus and the
// caller keeps the dialog open. FieldBindings is the table a dialog binds
// its fields through (Dialog::BindText, ...), instead of writing the
// transfers out in OnInitDialog and OnOK.
#include <string>
#include <variant>
#include <vector>

namespace ui {

class Dialog;

// "Please enter an integer." / "Please enter an integer between 2 and 255."
std::string IntegerMessage();
std::string IntegerRangeMessage(int minimum, int maximum);

// The caption of boxes that carry no caption of their own.
inline constexpr const char* kProgramCaption = "Corvane";

// Reads the control's text as a whole decimal number (blanks around it
// allowed). False, after the message, when it is none or out of range.
bool GetIntInRange(Dialog& dialog, int id, int minimum, int maximum, int* value);
bool GetInt(Dialog& dialog, int id, int* value);

// The number in a text, or false when the text is not one whole number.
bool ParseInteger(const std::string& text, int* value);

class FieldBindings {
public:
  enum class Kind { Text, Int, IntInRange, Check, Radio, Index };
  using Field = std::variant<std::string*, int*, bool*>;
  struct Binding {
    Kind kind;
    int id;  // the first radio button of a group
    Field field;
    int minimum = 0;
    int maximum = 0;
  };

  void Add(const Binding& binding) { bindings_.push_back(binding); }
  bool Empty() const { return bindings_.empty(); }
  // Every field into its control.
  void Show(Dialog& dialog) const;
  // Every control is read and checked before any field changes: at the
  // first bad entry its message is shown, the control gets the focus and
  // false comes back with all fields as they were.
  bool Read(Dialog& dialog) const;

private:
  std::vector<Binding> bindings_;
};

}  // namespace ui
