#pragma once
// The questions and fixed captions the template dialogs share.
#include "platform/cstring.h"

namespace ioconfig {

constexpr const char* kSelectTemplateCaption = "Select Template";

// "This template is linked to  2  other IOs.\n" followed by `consequence`
// ("Delete will unlink template from all those IOs.\n") and "Do you want to
// continue?".
CString LinkedIosQuestion(const CString& count, const char* consequence);
constexpr const char* kDeleteConsequence = "Delete will unlink template from all those IOs.\n";
constexpr const char* kUpdateConsequence = "Update will change all settings of those IOs.\n";

}  // namespace ioconfig
