#pragma once
// The recorded host transcript as the user starts it: the name prompt, the
// file, the progress of its stages and what went wrong.
#include <string>

namespace ui {
class Dialog;
}

namespace hostcfg {

// -1 the prompt was cancelled, -2 / -3 a folder could not be made, 1 the
// file was written and closed, 0 it was not (after the failure message).
// Answers that did not come whole are named in a warning after the file is
// closed; the export still counts as written, so the import follows.
int ExportHostTranscript(unsigned version, ui::Dialog* owner, const std::string& hostVersion,
                         const std::string& programFolder);

}  // namespace hostcfg
