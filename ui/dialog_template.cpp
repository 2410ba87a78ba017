/*
 * Reports each control id that a dialog template holds more than once, and ignores static ids.
 */
#include "ui/dialog_template.h"

#include <map>

namespace ui {

std::vector<std::string> CheckTemplate(const DialogTemplate& tmpl) {
  std::vector<std::string> faults;
  std::map<int, int> seen;
  // A fault is added only when the count reaches 2, so an id held three times gives one line.
  for (const ControlTemplate& c : tmpl.controls)
    if (!IsStaticId(c.id) && ++seen[c.id] == 2)
      faults.push_back("template " + std::to_string(tmpl.id) + " \"" + tmpl.caption + "\" holds control id " +
                       std::to_string(c.id) + " more than once");
  return faults;
}

}  // namespace ui
