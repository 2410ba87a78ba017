#pragma once
// The DCP monitor's snapshot file, without a window: the current tab's
// table, the summary counts, the recent contacts, the event list and the
// system problems report, tab-separated with CR LF line ends, below
// Tavix_Systems/<system>/Reports/Monitor in the program folder; the file is
// then shown in the desktop's viewer (ui::OpenFile, which a script records).
//
// The engine's texts are read under a DcpEngineHold: without an engine (or
// while the monitor stops) "Traffic" and "Hailers" stay empty.
#include <ctime>
#include <string>

#include "monitor/engine/dcp/dcp_worker.h"

namespace monitor {

// A list as shown, read-only: the main list in its current order, or the
// summary list.
class DcpRowSource {
public:
  virtual ~DcpRowSource() = default;
  virtual int RowCount() const = 0;
  virtual std::string ColumnCaption(int column) const = 0;
  virtual std::string CellText(int row, int column) const = 0;
};

// The last main-list column written, per tab kind 0..10; kinds above have
// no table and write no file.
int DcpSnapshotLastColumn(int tabKind);

struct DcpSnapshotInput {
  int tabKind = 1;
  std::string tabCaption;     // "Dig Ins" gives SaveDigIns_...
  std::string systemName;     // the host system's; "" or " ": unknown
  std::string systemVersion;
  bool limitedMode = false;
  const DcpRowSource* table = nullptr;    // the main list
  const DcpRowSource* summary = nullptr;  // six columns: label and five counts
  std::string problemsReport;             // the report text alone
};

// The file's path relative to the program folder, "" when the system name
// cannot be made a folder name.
std::string DcpSnapshotRelativePath(const std::string& systemName, const std::string& tabCaption,
                                    const std::tm& local);
// The file's text, line ends as "\n".
std::string DcpSnapshotText(const DcpSnapshotInput& input, const std::tm& local, const std::string& traffic,
                            const std::string& hailers);

// Writes the snapshot at the clock's local time and shows it. Returns the
// full path written; "" when nothing was (a tree tab, a folder or file
// that could not be made; the folder failure is reported in a box).
std::string SaveSnapshot(const DcpSnapshotInput& input, DcpThreadParams& params);

}  // namespace monitor
