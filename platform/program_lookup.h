#pragma once
// Finding a program the user copied into a folder of ours by the name a
// profile, a list or a command line gives it. Names compare without regard to
// case and to an ".exe" suffix, so a Windows name still resolves; nothing
// outside the folder is ever found (no PATH search, no link leading out).
#include <string>

namespace platform {

// The name without a trailing ".exe" (any case).
std::string WithoutExeSuffix(const std::string& name);
// The full path of the executable file in `folder` that `name` names, or ""
// when there is none: a name with a '/', a name that matches nothing, a match
// that is no executable plain file, or a link that resolves outside the
// folder. An exact match wins over one that differs in case or suffix.
std::string FindProgramInFolder(const std::string& folder, const std::string& name);
// The folder of the running program's own executable ("" when unknown).
std::string OwnProgramFolder();

}  // namespace platform
