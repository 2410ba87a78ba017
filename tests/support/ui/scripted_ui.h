#pragma once
// The interaction hook for dialog tests: answers what the test expects
// (boxes by caption or text, menu items by text, prompts, file dialogs,
// modal dialogs by caption) and fails the test on anything else, and on
// expectations left unused when it goes out of scope.
#include <string>
#include <thread>
#include <vector>

#include "ui/dialog.h"
#include "ui/script_hook.h"

namespace testsupport {

class ScriptedUi final : public ui::ScriptHook {
public:
  ScriptedUi();
  ~ScriptedUi() override;

  // Whether any line of the transcript holds the text.
  bool Transcribed(const std::string& text) const;
  // Threads on which boxes were answered, in order.
  std::vector<std::thread::id> BoxThreads() const;
  int MessageBox(const platform::MessageBoxRequest& request) override;

private:
  ui::InteractionHook* previous_;
  mutable std::mutex threadsMutex_;
  std::vector<std::thread::id> boxThreads_;
};

// fc-list lists at least one font: without fonts offscreen text renders as
// boxes and nothing else would notice.
bool FontsInstalled();

// Shows the dialog's window, saves its screenshot as <name>.png in the
// screenshot folder ($CORVANE_SCREENSHOT_DIR, else a "screenshots" folder
// beside the test binaries) and checks that fonts exist and no visible
// control's caption is clipped. Returns the file written.
std::string CheckReadableScreenshot(ui::Dialog& dialog, const std::string& name);
// The same, and no two shown controls cover each other (a group box's
// content aside).
std::string CheckTidyScreenshot(ui::Dialog& dialog, const std::string& name);

}  // namespace testsupport
