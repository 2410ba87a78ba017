#pragma once
// Where things live: the program folder, the executable, and the program's
// own notion of the current folder (nothing calls chdir after start-up, so
// threads can share it; relative names resolve against this value).
#include <string>

namespace platform {

// $CORVANE_HOME, else $XDG_DATA_HOME/Corvane, else ~/.local/share/Corvane.
std::string ProgramFolder();
// Creates the program folder when missing; false when it cannot be made.
bool EnsureProgramFolder();

std::string CurrentFolder();
void SetCurrentFolder(const std::string& folder);
// An absolute path is returned as it is; a relative one is joined to the
// current folder.
std::string ResolvePath(const std::string& name);

std::string JoinPath(const std::string& folder, const std::string& name);
// The last component of a path; both '/' and '\\' separate.
std::string BaseName(const std::string& path);
// The folder part of a path (no trailing separator); "" when none.
std::string DirName(const std::string& path);

std::string ExecutablePath();
std::string ExecutableFolder();

// The locale's territory ("AU" from "en_AU.UTF-8"), from LC_ALL, LC_MESSAGES
// then LANG, the first one set; "" when none names a territory.
std::string CountryFromLocale();

}  // namespace platform
