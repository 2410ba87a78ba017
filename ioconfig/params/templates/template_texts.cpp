// The questions the template dialogs share (template_texts.h).
#include "ioconfig/params/templates/template_texts.h"

namespace ioconfig {

CString LinkedIosQuestion(const CString& count, const char* consequence) {
  return "This template is linked to  " + count + "  other IOs.\n" + consequence + "Do you want to continue?";
}

}  // namespace ioconfig
