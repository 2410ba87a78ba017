#pragma once
// The Route tab of the configuration tool's window: the route tree, the
// child list, the cycle and optimisation combos, the summary, and the change
// of parent offered on the list's menu. Its planner half (OptimiseRoute,
// MinRouteCycle, LoadRouteGroupTable) is the window's route page in front of
// it (route_planning_link.cpp), which it asks through the window.
#include <memory>
#include <string>

#include "ioconfig/editor/window/editor_seams.h"
#include "ui/controls.h"
#include "ui/types.h"

namespace ui {
class TreeCtrl;
}

namespace ioconfig {

class IoConfigDlg;

std::unique_ptr<RoutePage> MakeRouteTabPage(IoConfigDlg& dialog);

// "&List All Units" shows its caption in the dialog's font, as the
// controls beside it do, on a white ground while clear and a red one while
// checked.
void ShowListAllUnitsState(ui::ButtonCtrl box);

// Depth first from start (the root when none), an item before its
// children: the first item whose upper-cased text contains text.
ui::TreeItem FindRouteTreeItem(const ui::TreeCtrl& tree, ui::TreeItem start, const std::string& text);

}  // namespace ioconfig
