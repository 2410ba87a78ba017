#pragma once
// The loader's search for the files of a version folder: one open search at
// a time, program-wide. A pattern is a folder path followed by a name
// pattern ('*' any run, '?' one character), the names matched without
// regard to letter case.
#include <string>

namespace sysdef {

// With `name` null: closes the open search, returns 0. With a non-empty
// pattern: starts a new search (closing the open one) and gives its first
// file. With an empty pattern: the next file of the open search, and the
// search closed after its last. Returns 1 and the file's name (without
// its folder), or 0.
int FindFileNext(const std::string& pattern, std::string* name);

}  // namespace sysdef
