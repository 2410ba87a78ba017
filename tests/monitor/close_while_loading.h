#pragma once
// Closing a monitor while it still loads, as a user or the program does: the
// dialog runs modally, as the main dialog opens it, and is closed once the
// unit has received the command of one stage of the loading, by Escape, by
// its close button or from outside (a UI script's "end", an unnamed modal
// dialog cancelled). The sanitizers watch the window's end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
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

// Closes the dialog named `caption` (or `target`, a dialog under it), once
// it has opened, as soon as `reached` holds, for dialogs the code under test
// runs itself (a progress box a button opens). The wait runs on a thread of
// its own and hands the close to the dialog's loop: a pump inside the
// opening notice (itself a queued call) would hold back the calls the
// worker queues meanwhile (its loading box), and the work would stand still
// while the test waited for it. `then` runs in the dialog once the wait has
// started (a button that starts work on the UI thread itself: the close is
// queued behind it, as a user's Escape would be).
class CloseWhen {
public:
  CloseWhen(testsupport::ScriptedUi& script, const std::string& caption, std::function<bool()> reached,
            std::function<std::string()> what, CloseBy by, int closeButton, std::function<void(ui::Dialog&)> then = nullptr,
            ui::Dialog* target = nullptr)
      : reached_(std::move(reached)), what_(std::move(what)) {
    script.ExpectDialog(caption, [this, by, closeButton, then, target](ui::Dialog& opened) {
      opened_ = true;
      ui::Dialog& d = target ? *target : opened;
      watcher_ = std::thread([this, &d, by, closeButton] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ended_.load() && std::chrono::steady_clock::now() < deadline) {
          if (reached_()) {
            hit_ = true;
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
      if (then) then(opened);
    });
  }
  CloseWhen(const CloseWhen&) = delete;
  CloseWhen& operator=(const CloseWhen&) = delete;
  virtual ~CloseWhen() { Finish(); }

  // Once the dialog has run: ends the wait and reports a dialog never
  // opened or a moment never reached.
  void Finish() {
    ended_ = true;
    if (watcher_.joinable()) watcher_.join();
    if (checked_) return;
    checked_ = true;
    EXPECT_TRUE(opened_.load()) << "the dialog was never seen open";
    if (opened_.load() && !hit_.load()) ADD_FAILURE() << what_();
  }

private:
  std::function<bool()> reached_;
  std::function<std::string()> what_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> hit_{false};
  std::atomic<bool> ended_{false};
  bool checked_ = false;
  std::thread watcher_;
};

// The unit's last commands, for a failure's message.
inline std::string LastCommands(const testsupport::SimUnit& unit) {
  const std::vector<std::string> got = unit.Commands();
  std::string last;
  for (std::size_t i = got.size() > 12 ? got.size() - 12 : 0; i < got.size(); ++i) {
    last += "\n  [";
    for (const char ch : got[i]) last += ch >= ' ' ? std::string(1, ch) : "^" + std::to_string(static_cast<int>(ch));
    last += "]";
  }
  return last;
}

// As CloseWhen, once the unit has received `command` once more than before.
class CloseOnCommand final : public CloseWhen {
public:
  CloseOnCommand(testsupport::ScriptedUi& script, const std::string& caption, testsupport::SimUnit& unit,
                 const std::string& command, CloseBy by, int closeButton,
                 std::function<void(ui::Dialog&)> then = nullptr)
      : CloseWhen(
            script, caption,
            [&unit, command, before = unit.CountCommand(command)] { return unit.CountCommand(command) > before; },
            [&unit, command] {
              return "the work never sent \"" + command + "\"; the unit's last commands:" + LastCommands(unit);
            },
            by, closeButton, std::move(then)) {}
};

// Runs `dlg` modally and closes it `by` as soon as the unit has received
// `command` once more than before; returns what DoModal returned.
inline int RunAndCloseAtCommand(ui::Dialog& dlg, testsupport::ScriptedUi& script, const std::string& caption,
                                testsupport::SimUnit& unit, const std::string& command, CloseBy by, int closeButton) {
  CloseOnCommand close(script, caption, unit, command, by, closeButton);
  const int result = dlg.DoModal();
  close.Finish();
  EXPECT_FALSE(dlg.HasWindow());
  return result;
}

}  // namespace monitortest
