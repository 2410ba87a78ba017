#pragma once
// Map in the normal map mode: the rows chosen in the right list are mapped
// onto the bus of the chosen system, in the working copy's map table, as one
// change. Parameter-first ("Reverse view" checked): the parameter selected
// on the left goes to each chosen address. Address-first: each chosen
// parameter goes to the address selected on the left. A refusal met on the
// way (no room, wrong alignment, a busy bit group, an unsupported
// parameter) ends the run and the rows mapped before it stay; a statement
// that fails undoes the whole run and is reported.
#include <functional>
#include <optional>
#include <vector>

#include "configdb/statements/statement_cache.h"
#include "ioconfig/mapping/page/page_context.h"
#include "platform/cstring.h"

namespace ioconfig {

class WorkingCopyChange;

// The statements of one map or unmap run, prepared once each: a run runs
// the same few statements for each of up to a thousand rows, with other
// values.
struct RunStatements {
  configdb::StatementCache user;
  configdb::StatementCache scratch;
  explicit RunStatements(const Connections& db) : user(db.user), scratch(db.scratch) {}
};

// One statement of the run's change, from the run's statements; skipped
// once the change has failed. False when it failed or was skipped.
bool ExecInChange(WorkingCopyChange& change, RunStatements& run, const CString& sql, unsigned trace,
                  const configdb::SqlValues& values);

// A message that ended an operation, for the page to show.
struct Refusal {
  CString text;
  CString caption;
  unsigned style = 0;  // platform message-box style
};

struct MapRequest {
  int leftRow = -1;            // the left list's first selected row
  std::vector<int> rightRows;  // the right rows to map, ascending
  // Told after each row is written (inside the change), with the count so far.
  std::function<void(int)> onRowWritten;
};

struct MapOutcome {
  std::optional<Refusal> refusal;
  int mapped = 0;           // rows written and kept
  int largestBlock = 0;     // address-first: the most addresses one parameter took
  bool doNotMapUsed = false;  // parameter-first: "Do not map" was chosen
  bool failed = false;      // a statement failed: nothing of the run stays
};

// The rows an operation handles: row 0 alone when the list holds exactly
// one row (selected or not), else the selected rows ascending.
std::vector<int> RowsToHandle(int itemCount, std::vector<int> selected);

// The refusals met before anything is read.
inline constexpr int kMostSelectedRows = 1000;
Refusal TooManySelectedAddresses();
Refusal OneAddressPerOutput();
Refusal MapButtonDisabled();

MapOutcome MapParamFirst(const PageContext& page, const MapRequest& request);
MapOutcome MapAddressFirst(const PageContext& page, const MapRequest& request);

class WorkingCopyChange;
// One map row of the parameter, as part of the change, at a list address
// of the chosen range; on Elgal at the point of LIST2's row `leftRow`
// instead. In the v1-compatible layout its companion follows.
void WriteMappingAt(WorkingCopyChange& change, const PageContext& page, int param, int leftRow, int address);

// The Elgal point type of the chosen range: "DI" bit inputs, "DO" bit
// outputs, "AI" byte and word inputs, "AO" byte and word outputs; "" else.
CString ElgalIoTypeOfRange(const MappingPageState& state);

}  // namespace ioconfig
