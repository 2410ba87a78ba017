#pragma once
// What the transcript import knows while it runs, shared by its phases, and
// the handles it works through: the transcript, the working copy (with a
// count of statements that failed, so that one failure abandons the whole
// import) and the owner that answers the questions only the window can.
#include <string>

#include "configdb/sql_helpers.h"
#include "ioconfig/transfer/transcript/transcript_import_owner.h"
#include "ioconfig/transfer/transcript/transcript_reader.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

enum class TranscriptVersion : int { kUnknown = 0, kV1 = 1, kV3 = 3 };

// The automation states that change what an import does.
constexpr int kImportAfterHostExport = 3;
constexpr int kImportAddUnits = 7;
constexpr int kImportRouteExtraction = 10;

// CreatedBy bits: which phase made or met a unit; the report reads them back.
constexpr int kByMapping = 1;
constexpr int kByCapture = 2;
constexpr int kByRoute = 4;
constexpr int kByListing = 8;
constexpr int kByCardList = 16;

// Route slot and group parent tables hold these for "nothing there".
constexpr unsigned char kNoSlot = 0xFF;
constexpr unsigned char kNoParentFrom = 0xF8;

struct ImportState {
  int operationState = 0;
  TranscriptVersion version = TranscriptVersion::kUnknown;
  bool versionDecided = false;
  int systemId = 0;
  std::string systemName;
  std::string busType = "MODBUS";
  std::string ivcControl;
  int systemType = 0;
  int baseUnitId = 0;
  int seenBaseUnit = 0;
  bool seenBaseFinal = false;  // a base line of state 128 or more has set it
  unsigned char routeSlots[256];
  unsigned char groupParents[32];
  bool playback = false;
  bool elgalListDue = false;  // the Elgal card list ended with its "ok"
  int errorReportAddress = 0;
  std::string stamp;       // "%y%m%d_%H%M%S", local start time
  std::string exportTime;  // "YYYY-MM-DD hh:mm:ss" from the file name, or ""
  std::string rejects;

  ImportState();
  bool AddUnits() const { return operationState == kImportAddUnits; }
  bool RouteExtraction() const { return operationState == kImportRouteExtraction; }
  bool V1() const { return version == TranscriptVersion::kV1; }
  bool V3() const { return version == TranscriptVersion::kV3; }
};

// Statements of the import on the working copy. Outside text is always
// bound; only numbers the import has parsed itself are written into the SQL.
class ImportSql {
public:
  ImportSql(sqlite3* user, sqlite3* catalogue);
  sqlite3* User() const { return user_; }
  sqlite3* Catalogue() const { return catalogue_; }

  void Exec(const std::string& sql, const configdb::SqlParams& params = {});
  int Int(const std::string& sql, const configdb::SqlParams& params = {});
  std::string Text(const std::string& sql, const configdb::SqlParams& params = {});
  // The same on the catalogue connection.
  std::string CatalogueText(const std::string& sql, const configdb::SqlParams& params = {});

  // True once any statement of the import, or of the shared services it
  // calls, has failed since this object was made.
  bool Failed() const;
  // Failures logged while the import waited on a window that reads other
  // databases of its own are no statements of the import.
  void Disregard(unsigned failures) { failuresAtStart_ += failures; }

private:
  sqlite3* user_;
  sqlite3* catalogue_;
  unsigned failuresAtStart_;
};

// Everything a phase works with.
struct ImportContext {
  TranscriptReader& reader;
  ImportState& state;
  ImportSql& sql;
  TranscriptImportOwner& owner;
};

// "Temp" table texts and numbers as SQL literals.
std::string Num(long long value);

}  // namespace ioconfig
