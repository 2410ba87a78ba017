/*
 * Gives the UI thread the one shared files-version state, which starts at kFilesVersionNone.
 */
#include "sysdef/files_version_state.h"

#include "platform/thread_owner.h"

namespace sysdef {

int& FilesVersionState() {
  platform::AssertUiThread("sysdef::FilesVersionState()");
  static int state = kFilesVersionNone;
  return state;
}

}  // namespace sysdef
