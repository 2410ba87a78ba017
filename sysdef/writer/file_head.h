#pragma once
// What every generated configuration file begins with: the comment head
// that names the file, the folder it belongs in and the program that wrote
// it, and the texts that go into statement lines made safe for them.
#include <cstdio>
#include <string>

#include "platform/cstring.h"

struct sqlite3;

namespace sysdef {

// The program that writes the files, as the export stamp names it.
constexpr const char* kExportProgramVersion = "Corvane Version v3.26.52";

// The build tag, shown after the version in parentheses; empty in this
// release. Tests set one to stand in for a tagged build.
std::string ExportBuildTag();
void SetExportBuildTag(std::string tag);

// This build's export stamp: the version, then "(" + tag + ")" when the build
// has a tag. The writer stores it and the loader takes a file whose stamp
// equals it for one of its own, so both sides compare the same text.
std::string ExportStampText();

// "// Exported: " + ExportStampText().
CString ExportStampLine();

// The decimal address with leading zeros to at least five digits: 42 gives
// "00042", 123456 stays "123456".
CString PadAddress(long long address);

// A database text for a statement or comment line: every control character
// (CR and LF included) becomes a blank, so no stored text can start a
// statement of its own.
CString LineSafe(const CString& text);

// The folder as the Path line shows it: trailing "_", "T", "E", "M" and "P"
// characters removed, so a work folder shows as its version folder.
CString ShownFolder(const std::string& folder);

// Creates `path` for writing and writes the comment head: "// Tavix Config",
// the stamp, "// Name: " + name ("Base" as the catalogue's Base Unit
// keyword), "// Path: " + the shown folder of `folder`, "// Bus type: " +
// the system's bus type, an empty line. nullptr, nothing written, when the
// file cannot be created.
std::FILE* OpenConfigFile(sqlite3* catalogue, const std::string& path, const std::string& folder, const CString& name,
                          const CString& busType);

}  // namespace sysdef
