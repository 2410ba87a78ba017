#pragma once
// The configuration tool opened as the editor tests open it: no address
// lists built, a fixed program version, recording stand-ins behind its
// seams; the systems' loading and the "Choose a system" box answered, and in
// its window the first poll fired before the test's own steps.
#include <functional>
#include <memory>
#include <utility>

#include "ioconfig/editor/window/io_config_dlg.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "ui/dialog.h"
#include "ui/script_hook.h"

namespace editortest {

// Prepares `dlg` and scripts its opening; `inWindow` runs in the window once
// the caller's DoModal has shown it.
inline void ScriptToolOpening(ioconfig::IoConfigDlg& dlg, const std::shared_ptr<CallLog>& calls, ui::ScriptHook& script,
                              std::function<void(ui::Dialog&)> inWindow) {
  dlg.Builder().SetBuilder(nullptr);
  dlg.programVersion = "3.26.52";
  InstallRecorders(dlg, calls);
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectBox("Choose a system", ui::IDOK);
  script.ExpectDialog("TavixIOConfig", [&dlg, inWindow = std::move(inWindow)](ui::Dialog& d) {
    d.FireTimer(dlg.PollTimer());
    inWindow(d);
  });
}

}  // namespace editortest
