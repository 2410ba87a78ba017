// The DCP monitor's snapshot file (dcp_snapshot.h), named
// Save<Tab>_<date>_<time>.txt and read through a DcpRowSource.
#include "monitor/dcp/dcp_snapshot.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "monitor/dcp/dcp_engine_hold.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"

namespace monitor {

namespace {

// Indexed by tab kind 0..10 through DcpSnapshotLastColumn. Each entry is the highest main-list
// column DcpSnapshotText writes; it starts at column 1 because column 0 of the main list holds the
// row's colour word.
constexpr std::array<int, 11> kLastColumn = {8, 23, 7, 5, 5, 5, 5, 5, 5, 5, 11};
constexpr int kUnitsTab = 1;
// The summary is written as exactly this many columns, its label and five counts, however many
// columns the control has.
constexpr int kSummaryColumns = 6;
// Longer ESN-like numbers get an apostrophe so a spreadsheet keeps them as
// text instead of rounding them.
constexpr std::size_t kTextNumberLength = 8;

// An empty name and a single space both mean an unknown system. The folder name and the header's
// system text share this test.
bool UnknownSystem(const std::string& name) { return name.empty() || name == " "; }

// Only the units tab's columns 1 and 10 get the apostrophe guard; every other tab and column is
// written as shown.
bool TextNumberColumn(int tabKind, int column) { return tabKind == kUnitsTab && (column == 1 || column == 10); }

// Zero-pads a date or time field to at least two digits, e.g. 7 gives "07".
std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02u", static_cast<unsigned>(v));
  return b;
}

// The year at four digits, e.g. 987 gives "0987".
std::string Four(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04u", static_cast<unsigned>(v));
  return b;
}

}  // namespace

// A kind outside 0..10 gives 0. DcpSnapshotText then writes the "Item" header and the row numbers
// but no cells.
int DcpSnapshotLastColumn(int tabKind) {
  return tabKind >= 0 && tabKind < static_cast<int>(kLastColumn.size()) ? kLastColumn[static_cast<std::size_t>(tabKind)]
                                                                         : 0;
}

std::string DcpSnapshotRelativePath(const std::string& systemName, const std::string& tabCaption, const std::tm& local) {
  // The system name becomes a single folder; every unknown system shares the UnknownSystems
  // folder.
  const std::string folder = platform::MakeFileNameSafe(UnknownSystem(systemName) ? "UnknownSystems" : systemName);
  // The fields run from year down to second, so names sort in time order; e.g. 09:05:03 becomes
  // "090503".
  std::string name = "Save" + tabCaption + "_" + Four(local.tm_year + 1900) + Two(local.tm_mon + 1) +
                     Two(local.tm_mday) + "_" + Two(local.tm_hour) + Two(local.tm_min) + Two(local.tm_sec) + ".txt";
  // Spaces are removed after the name is built, so both the caption and the separators lose them.
  std::erase(name, ' ');
  name = platform::MakeFileNameSafe(name);
  // The path keeps forward slashes and stays relative; SaveSnapshot joins it onto the program
  // folder later.
  const std::string relative = "Tavix_Systems/" + folder + "/Reports/Monitor/" + name;
  // The name came from the host: it must stay a single folder below
  // Tavix_Systems.
  if (platform::JoinInside("Tavix_Systems", folder + "/Reports/Monitor/" + name).empty()) return {};
  return relative;
}

std::string DcpSnapshotText(const DcpSnapshotInput& in, const std::tm& local, const std::string& traffic,
                            const std::string& hailers) {
  // Name and version are separated by a tab, so they land in two spreadsheet cells.
  const std::string system =
      UnknownSystem(in.systemName) ? std::string("<Unknown>") : in.systemName + "\t " + in.systemVersion;
  std::string t = "Live Snapshot \t" + Four(local.tm_year + 1900) + "-" + Two(local.tm_mon + 1) + "-" +
                  Two(local.tm_mday) + "\t " + Two(local.tm_hour) + ":" + Two(local.tm_min) + ":" +
                  Two(local.tm_sec) + "\t of System \t" + system;
  t += "\n\nOptions\nLimited mode\n";
  t += in.limitedMode ? "Yes" : "No";

  // The first header cell is "Item", and each row starts with its index from 0 in place of column
  // 0's colour word.
  t += "\n\nTable\nItem";
  const int last = DcpSnapshotLastColumn(in.tabKind);
  // Without a table only the "Item" header is written, with no captions and no rows.
  if (in.table) {
    for (int c = 1; c <= last; ++c) t += "\t" + in.table->ColumnCaption(c);
    for (int r = 0; r < in.table->RowCount(); ++r) {
      t += "\n" + std::to_string(r);
      for (int c = 1; c <= last; ++c) {
        const std::string cell = in.table->CellText(r, c);
        // e.g. "123456789" (nine characters) in column 1 of the units tab becomes "'123456789"; an
        // eight-character cell stays as it is.
        t += TextNumberColumn(in.tabKind, c) && cell.size() > kTextNumberLength ? "\t'" + cell : "\t" + cell;
      }
    }
  }

  t += "\n\nStats";
  if (in.summary) {
    // Column 0 starts a new line and the other columns follow after tabs, first for the caption
    // row and then for each data row.
    for (int c = 0; c < kSummaryColumns; ++c) t += (c == 0 ? "\n" : "\t") + in.summary->ColumnCaption(c);
    for (int r = 0; r < in.summary->RowCount(); ++r)
      for (int c = 0; c < kSummaryColumns; ++c) t += (c == 0 ? "\n" : "\t") + in.summary->CellText(r, c);
  }
  t += "\n\nTraffic\n" + traffic;
  t += "\n\nHailers\n" + hailers;
  t += "\n\n" + in.problemsReport;
  return t;
}

std::string SaveSnapshot(const DcpSnapshotInput& input, DcpThreadParams& params) {
  // Kinds above 10 are tree tabs, and negative kinds are refused too; neither makes a folder or a
  // file.
  if (input.tabKind < 0 || input.tabKind > 10) return {};
  // One clock reading feeds both the file name and the header, so the two show the same second.
  const std::tm local = platform::LocalTimeNow();
  const std::string relative = DcpSnapshotRelativePath(input.systemName, input.tabCaption, local);
  if (relative.empty()) return {};
  // The directory part is created before the file is opened; if it cannot be made, nothing is
  // written.
  if (!sysdef::SystemCompiler::MakeFolderPath(platform::DirName(relative))) return {};
  // The full path goes through JoinInside again, so a path leading outside the program folder
  // gives "".
  const std::string path = platform::JoinInside(platform::ProgramFolder(), relative);
  if (path.empty()) return {};

  std::string traffic, hailers;
  {
    // The hold lives only while the two texts are copied. Formatting and the file write happen
    // after it is released, so the worker is not held up by the disk. The event list is read under
    // modelLock as well.
    DcpEngineHold hold(params);
    if (hold) {
      traffic = hold->RecentContacts();
      std::lock_guard<std::mutex> model(hold->modelLock);
      hailers = hold->EventList();
    }
  }
  std::string text = DcpSnapshotText(input, local, traffic, hailers);
  // Each "\n" becomes CR LF, e.g. "a\nb" becomes "a\r\nb". The reserve adds a sixteenth of the
  // length as room for the CRs.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Binary mode writes the CR LF pairs exactly as built.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return {};
  const bool written = std::fwrite(crlf.data(), 1, crlf.size(), file) == crlf.size();
  const bool closed = std::fclose(file) == 0;
  // A short write and a failed close both count as failure and return "".
  if (!written || !closed) return {};
  (void)ui::OpenFile(path);
  return path;
}

}  // namespace monitor
