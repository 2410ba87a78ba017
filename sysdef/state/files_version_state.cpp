// Which program version wrote the last loaded files, held to the UI thread
// (files_version_state.h).
#include "sysdef/state/files_version_state.h"

#include "platform/thread_owner.h"

namespace sysdef {

int& FilesVersionState() {
  platform::AssertUiThread("sysdef::FilesVersionState()");
  static int state = kFilesVersionNone;
  return state;
}

}  // namespace sysdef
