#pragma once
// What the last loaded system's configuration files say of the program that
// wrote them. The system loader sets it; the capture decision reads it. UI
// thread only.
namespace sysdef {

enum FilesVersion : int {
  kFilesVersionNone = 0,
  kFilesThisVersion = 1,     // written by this program's version
  kFilesOtherVersion = 2,    // by another version
  kFilesMixedVersions = 4,   // the files disagree
};

int& FilesVersionState();

}  // namespace sysdef
