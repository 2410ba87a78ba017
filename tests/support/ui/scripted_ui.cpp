/*
 * Installs this object as the UI's interaction hook for as long as it lives and puts the previous
 * hook back when it is destroyed. It notes the thread each message box is answered on before the
 * scripted answer is given. The free functions check a dialog on screen in a fixed order: fonts,
 * then the folder, the saved screenshot and clipped captions. The tidy variant adds the overlap
 * check on top of that.
 */
#include "tests/support/ui/scripted_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace testsupport {

// The previous hook is captured in the initializer so the destructor can restore it; unexpected
// interactions are non-fatal failures, so one test reports all of them.
ScriptedUi::ScriptedUi() : previous_(ui::SetInteractionHook(this)) {
  SetUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
}

ScriptedUi::~ScriptedUi() {
  ui::SetInteractionHook(previous_);
  // The previous hook is already back in place when leftover expectations are reported.
  for (const std::string& unused : Unused()) ADD_FAILURE() << "expected but never shown: " << unused;
}

bool ScriptedUi::Transcribed(const std::string& text) const {
  for (const std::string& line : Transcript()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::thread::id> ScriptedUi::BoxThreads() const {
  std::lock_guard lock(threadsMutex_);
  // A copy is returned under the lock, so callers may read it while other threads are still
  // answering boxes.
  return boxThreads_;
}

int ScriptedUi::MessageBox(const platform::MessageBoxRequest& request) {
  {
    std::lock_guard lock(threadsMutex_);
    // The thread is recorded before the answer is given, so the order in BoxThreads is the order
    // in which boxes arrived.
    boxThreads_.push_back(std::this_thread::get_id());
  }
  return ScriptHook::MessageBox(request);
}

bool FontsInstalled() {
  const platform::RunResult result = platform::RunProcess({"fc-list"}, "", 10000);
  // All three must hold: the process started, it exited with 0, and its output has a colon, which
  // any font line contains.
  return result.startError == 0 && result.exitCode == 0 && result.out.find(':') != std::string::npos;
}

std::string CheckReadableScreenshot(ui::Dialog& dialog, const std::string& name) {
  EXPECT_TRUE(FontsInstalled()) << "no fonts: offscreen text would render as boxes";
  std::string folder;
  // Folder choice: $CORVANE_SCREENSHOT_DIR first, then "screenshots" under $CORVANE_BIN_DIR, else
  // a relative "screenshots".
  if (const char* dir = std::getenv("CORVANE_SCREENSHOT_DIR")) folder = dir;
  else if (const char* bin = std::getenv("CORVANE_BIN_DIR")) folder = platform::JoinPath(bin, "screenshots");
  else folder = "screenshots";
  platform::CreateFolder(folder);
  const std::string path = platform::JoinPath(folder, name + ".png");
  dialog.ShowWindow(true);
  EXPECT_TRUE(dialog.SaveScreenshot(path)) << path;
  EXPECT_TRUE(platform::FileExists(path)) << path;
  const std::vector<int> clipped = dialog.ClippedControls();
  std::string ids;
  // Each clipped control is listed as its id and current text, for example ` 1001 "Name"`.
  for (int id : clipped) ids += " " + std::to_string(id) + " \"" + dialog.GetItemText(id) + "\"";
  EXPECT_TRUE(clipped.empty()) << name << ": text clipped in controls" << ids;
  return path;
}

std::string CheckTidyScreenshot(ui::Dialog& dialog, const std::string& name) {
  const std::string path = CheckReadableScreenshot(dialog, name);
  std::string lines;
  for (const std::string& pair : dialog.OverlappingControls()) lines += "\n  " + pair;
  EXPECT_TRUE(lines.empty()) << name << ": controls cover each other:" << lines;
  return path;
}

}  // namespace testsupport
