#pragma once
// Closing a monitor while it still loads, as a user or the program does: the
// dialog runs modally, as the main dialog opens it, and is closed once the
// unit has received the command of one stage of the loading, by Escape, by
// its close button or from outside (a UI script's "end", an unnamed modal
// dialog cancelled). The sanitizers watch the window's end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitortest {

enum class CloseBy { kEscape, kCloseButton, kOutside };

inline const char* CloseByName(CloseBy by) {
  switch (by) {
    case CloseBy::kEscape: return "Escape";
    case CloseBy::kCloseButton: return "close button";
    case CloseBy::kOutside: return "from outside";
  }
  return "";
}

// The ways taken in turn, stage after stage.
inline CloseBy CloseWayOfStage(int stage) {
  static constexpr CloseBy kWays[] = {CloseBy::kOutside, CloseBy::kEscape, CloseBy::kCloseButton};
  return kWays[stage % 3];
}

// Runs `dlg` modally and closes it `by` as soon as the unit has received
// `command` once more than before; returns what DoModal returned.
inline int RunAndCloseAtCommand(ui::Dialog& dlg, testsupport::ScriptedUi& script, const std::string& caption,
                                testsupport::SimUnit& unit, const std::string& command, CloseBy by, int closeButton) {
  const int before = unit.CountCommand(command);
  bool reached = false;
  script.ExpectDialog(caption, [&](ui::Dialog& d) {
    reached = ui::PumpUntil([&] { return unit.CountCommand(command) > before; }, 30000);
    switch (by) {
      case CloseBy::kEscape: ui::user::PressEscape(d); break;
      case CloseBy::kCloseButton: ui::user::Click(d, closeButton); break;
      case CloseBy::kOutside: d.EndDialog(ui::IDCANCEL); break;
    }
  });
  const int result = dlg.DoModal();
  EXPECT_TRUE(reached) << "the loading never sent \"" << command << "\"";
  EXPECT_FALSE(dlg.HasWindow());
  return result;
}

}  // namespace monitortest
