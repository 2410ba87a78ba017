#pragma once
// Closing a monitor while it still loads, as a user or the program does: the
// dialog runs modally, as the main dialog opens it, and is closed once the
// unit has received the command of one stage of the loading, by Escape, by
// its close button or from outside (a UI script's "end", an unnamed modal
// dialog cancelled). The sanitizers watch the window's end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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
// `command` once more than before; returns what DoModal returned. The wait
// runs on a thread of its own and hands the close to the dialog's loop: a
// pump inside the opening notice (itself a queued call) would hold back the
// calls the worker queues meanwhile (its loading box), and the loading
// would stand still while the test waited for it.
inline int RunAndCloseAtCommand(ui::Dialog& dlg, testsupport::ScriptedUi& script, const std::string& caption,
                                testsupport::SimUnit& unit, const std::string& command, CloseBy by, int closeButton) {
  const int before = unit.CountCommand(command);
  std::atomic<bool> reached{false};
  std::atomic<bool> ended{false};
  bool opened = false;
  std::thread watcher;
  script.ExpectDialog(caption, [&](ui::Dialog& d) {
    opened = true;
    watcher = std::thread([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!ended.load() && std::chrono::steady_clock::now() < deadline) {
        if (unit.CountCommand(command) > before) {
          reached = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      // Dropped by the channel once the dialog is gone; skipped once its window is.
      d.Post([&d, by, closeButton] {
        if (!d.HasWindow()) return;
        switch (by) {
          case CloseBy::kEscape: ui::user::PressEscape(d); break;
          case CloseBy::kCloseButton: ui::user::Click(d, closeButton); break;
          case CloseBy::kOutside: d.EndDialog(ui::IDCANCEL); break;
        }
      });
    });
  });
  const int result = dlg.DoModal();
  ended = true;
  if (watcher.joinable()) watcher.join();
  EXPECT_TRUE(opened) << "the dialog was never seen open";
  if (opened && !reached.load()) {
    const std::vector<std::string> got = unit.Commands();
    std::string last;
    for (std::size_t i = got.size() > 12 ? got.size() - 12 : 0; i < got.size(); ++i) {
      last += "\n  [";
      for (const char ch : got[i]) last += ch >= ' ' ? std::string(1, ch) : "^" + std::to_string(static_cast<int>(ch));
      last += "]";
    }
    ADD_FAILURE() << "the loading never sent \"" << command << "\"; the unit's last commands:" << last;
  }
  EXPECT_FALSE(dlg.HasWindow());
  return result;
}

}  // namespace monitortest
