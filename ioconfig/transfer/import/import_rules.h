#pragma once
// The rules of importing a system that need no window: the kind of a file
// (by its extension in any case, else the filter chosen), the free name of
// an imported system, the stamp that makes the next save export what was
// imported, and the safe temporary copy of an outside user database that
// the import reads from. Also the small helpers the transcript import uses.
#include <cstddef>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

enum class ImportKind : int {
  kOther = 0,         // no known extension and no filter: a transcript
  kDatabase = 1,      // .TVX
  kTranscriptV3 = 2,  // .expv3
  kTranscriptV1 = 3,  // .expv1
  kArchive = 4,       // .TVZ
};

// The file dialog's filter pairs, in the order whose 1-based index is the kind.
const std::vector<std::pair<const char*, const char*>>& ImportFilters();
// "<program folder>/Tavix_Systems/expv1v3 files": where the dialog starts.
std::string ImportFolder(const std::string& programFolder);

// The kind: the extension of the file name decides, compared without regard
// to case; otherwise `chosenFilter` (1..4 from the dialog, 0 none). A host
// archive fetched by the main program is an archive whatever its name.
ImportKind ImportKindOf(const CString& fileName, int chosenFilter, bool hostArchive);

// The next name tried when a system of this name exists: "Pump" gives
// "Pump__1", "Pump__1" gives "Pump__2", "A__B" gives "A__1".
CString NextImportName(const CString& name);

// "yyyymmdd_hhmmss" of the newest LastModifyTime among the saved systems;
// with none, one second before `now`. Anything saved or imported later is
// newer, so the next save exports it.
CString LastExportStampOf(sqlite3* user, std::time_t now);

// Copies the outside user database at `sourcePath` into a new file at
// `copyPath` with the online backup. The source is opened read-only, with
// trusted_schema off and in defensive mode, and must hold Systems, BaseUnit,
// Cards, IOs and IOParams as real tables (not views or anything else named
// so). False, with the reason in *error and no copy left, otherwise.
bool CopyForImport(const std::string& sourcePath, const std::string& copyPath, std::string* error);

// Helpers of the transcript import.
// The newest catalogue version of a card or platform type; "" when none.
CString GetMaxCardVersion(sqlite3* catalogue, const CString& type);
// "Unit " and the ESN from position 8, its zeros skipped while fewer than
// `keep` characters would remain: "0000000000001234" keeps "1234" (keep 4)
// or "001234" (keep 6).
CString UnitNameFromEsn(const CString& esn, int keep);
// The offset of the first byte equal to `value` among the first 256 (and
// within `size`); -1 when `value` is 0 or below or absent.
int IndexOfByte(const unsigned char* buffer, std::size_t size, int value);

}  // namespace ioconfig
