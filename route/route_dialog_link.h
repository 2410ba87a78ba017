#pragma once
// What the route planner needs of the I/O-configuration dialog. The dialog
// implements it with calls that are safe from a job's worker (they ask the
// UI thread and wait), so a planner running inside a job never touches a
// window itself.
#include <string>

namespace route {

class RouteDialogLink {
public:
  virtual ~RouteDialogLink() = default;
  // The selected text of the systems combo; "" when nothing is selected.
  virtual std::string SystemComboText() = 0;
  // The position (0-based, catalogue order) of the optimisation option the
  // route tab has chosen.
  virtual int OptimisationPosition() = 0;
  // Index (0..3) of the cycle the route tab's cycle combo shows.
  virtual int RouteViewIndex() = 0;
  // A message box owned by the dialog; the button pressed.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

}  // namespace route
