#pragma once
// The activated system: the system the profile names (section TavixDCP),
// whose model sits in slot 1, as the main dialog last showed it. The main
// dialog sets it; the editor's launcher and the device dialogs read it. UI
// thread only.
#include <string>

namespace sysdef {

struct ActivatedSystem {
  std::string name;
  std::string version;
  // What selecting it in slot 1 found (SystemCompiler::SelectSystem).
  int selectResult = 0;
};

ActivatedSystem& Activated();

}  // namespace sysdef
