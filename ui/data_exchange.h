#pragma once
// Reading checked values out of controls, with the framework's standard
// messages: a bad entry is reported, the control gets the focus and the
// caller keeps the dialog open.
#include <string>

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

}  // namespace ui
