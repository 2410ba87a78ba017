#pragma once
// Lines of the generated configuration files. Every line of every file goes
// through WriteLine, so each ends in CR LF whatever the platform; statement
// keywords are never spelled by a writer but looked up by their description.
#include <cstdio>

#include "platform/cstring.h"

struct sqlite3;

namespace sysdef {

// Writes the text followed by "\r\n"; false when the file did not take it all.
bool WriteLine(std::FILE* file, const CString& text);

// The keywords of the catalogue's Tavix rows whose Description equals the
// text exactly and whose Option equals (OptionMask AND mask), in row order,
// joined by " | "; "" when none qualifies or the table cannot be read.
CString LookupKeyword(sqlite3* catalogue, const CString& description, int mask);

}  // namespace sysdef
