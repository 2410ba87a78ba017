/*
 * Writes one system's route tree as an indented text layout and then compiles that layout into the
 * route file beside it. ExportRouteFile chooses the system and the path, removes the old layout
 * and route file, and writes the optimisation and cycle header lines. A RouteGroupWriter then
 * walks down from the base unit and collects a unit count and read and write failure flags. The
 * export warns about a unit met twice, unreached units or a failed write, and compiles only when
 * nothing failed. Every message box goes through the RouteDialogLink.
 */
#include "route/route_export.h"

#include <cstdio>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "route/route_compile_file.h"
#include "route/unit_queries.h"
#include "sysdef/writer/config_lines.h"

namespace route {
namespace {

constexpr unsigned kTrace = 44300;
constexpr char kCaption[] = "Route Export";
constexpr int kRowsDone = 101;  // SQLite's "no more rows"

// ASCII-only upper-casing, so that ESNs differing only in letter case meet as one key in visited_,
// as they do under the query's COLLATE NOCASE.
std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The dot only counts when it lies in the last path component: "/out/sys.expv1" gives "/out/sys",
// while "/a.b/file" stays as it is. Only '/' is taken as a separator.
std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path;
}

// The Description of the first matching catalogue row. When there is no row the result is empty,
// and the export then writes no "# Optimised for" line.
CString OptimisedFor(sqlite3* catalogue, int option) {
  configdb::SqlRows rows(catalogue, "SELECT Description FROM RouteOptimise WHERE Option = ?", kTrace + 1,
                         {configdb::IntToStr(option)});
  return rows.Next() ? rows.Text(0) : CString();
}

// Counts the system's non-base units in Route_View, which is the number of units a complete walk
// from the base would write.
int RoutedUnitCount(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM Route_View WHERE SystemID = ? AND IsBase = 0",
                               kTrace + 2, {configdb::IntToStr(systemId)});
}

void Warn(RouteDialogLink& link, const std::string& text) {
  link.MessageBox(text, kCaption, platform::kMbOk | platform::kMbIconWarning);
}

}  // namespace

// Keeps the first four and last four characters when characters 4 to 11 are zeros:
// "1234000000005678" becomes "12345678". Any other ESN, or one shorter than 12 characters, is
// returned unchanged.
std::string RouteEsnText(const std::string& esn) {
  if (esn.size() >= 12 && esn.compare(4, 8, "00000000") == 0) return esn.substr(0, 4) + esn.substr(esn.size() - 4);
  return esn;
}

// For example, "/out/sys.expv1" gives "/out/sys_route.txt".
std::string LayoutBesideExportFile(const std::string& exportFile) {
  return WithoutExtension(exportFile) + "_route.txt";
}

// A failed write only latches writeFailed. Later lines are still attempted, and the export reports
// the failure once the walk is over.
void RouteGroupWriter::Line(const std::string& text) {
  if (!sysdef::WriteLine(file_, CString(text))) writeFailed = true;
}

void RouteGroupWriter::WriteRouteGroups(const CString& parentEsn, const std::string& indent, int systemId) {
  if (!visited_.insert(Upper(parentEsn.str())).second) {
    if (circleEsn.empty()) circleEsn = parentEsn.str();
    return;
  }
  struct Child {
    int group;
    CString esn;
  };
  std::vector<Child> children;
  {
    // Read them all first: the recursion below opens statements of its own.
    configdb::SqlRows rows(user_,
                           "SELECT IFNULL(RouteGroupNum, 0), ESN FROM Route_View WHERE SystemID = ? AND "
                           "ParentESN = ? COLLATE NOCASE AND IsBase = 0 ORDER BY IFNULL(RouteGroupNum, 0)",
                           kTrace + 3, {configdb::IntToStr(systemId), parentEsn});
    while (rows.Next()) children.push_back({rows.Int(0), rows.Text(1)});
    // Stepping that ended on anything but "no more rows" means the children list may be cut short.
    if (rows.LastStep() != kRowsDone) readFailed = true;
  }
  int previous = -12345;  // no group has this number
  for (const Child& child : children) {
    if (child.group != previous) {
      if (previous != -12345) Line(indent + "}");
      Line(indent + "{");
      previous = child.group;
    }
    Line(indent + "  " + RouteEsnText(child.esn.str()));
    ++unitsWritten;
    WriteRouteGroups(child.esn, indent + "  ", systemId);
  }
  if (!children.empty()) Line(indent + "}");
}

// result stays at its defaults (no path, not compiled) on every early return before the layout
// file is opened.
RouteExportResult ExportRouteFile(sqlite3* user, sqlite3* catalogue, RouteDialogLink& link,
                                  const RouteExportRequest& request) {
  RouteExportResult result;
  CString systemName = request.systemName;
  // An empty request name falls back to the systems combo. If both are empty, the export ends with
  // a warning.
  if (systemName.IsEmpty()) systemName = CString(link.SystemComboText());
  if (systemName.IsEmpty()) {
    link.MessageBox("You must specify a System", "Which System?", platform::kMbOk | platform::kMbIconWarning);
    return result;
  }
  // System names are outside text: a safe file name, kept inside its folder.
  const std::string name = request.fileName.IsEmpty() ? platform::MakeFileNameSafe(systemName.str()) + "_route.txt"
                                                      : platform::MakeFileNameSafe(request.fileName.str());
  const std::string folder = request.folder.IsEmpty() ? request.programFolder : request.folder.str();
  std::string path = platform::JoinInside(folder, name);
  // A pending route table extraction overrides the chosen folder and name. The layout goes beside
  // the export file named in autoText, and storeAutoText asks the caller to record that path.
  if (request.autoMode == kAutoLoadRouteTableMode) {
    path = LayoutBesideExportFile(request.autoText);
    result.storeAutoText = true;
  }
  // An empty joined path is taken as a path that could not be made, and nothing is written.
  if (path.empty()) {
    Warn(link, "Unable to create the route layout " + name);
    return result;
  }
  // Both old files are removed before anything is written, so a failed run leaves no route file
  // from an earlier export beside the new layout.
  std::remove(path.c_str());
  std::remove(RouteFilePath(path).c_str());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    Warn(link, "Unable to create the route layout " + path);
    return result;
  }
  // Set as soon as the file is open, so the path is reported even when the layout later proves
  // incomplete.
  result.layoutPath = path;

  const int systemId = configdb::GetSystemId(user, systemName);
  RouteGroupWriter writer(user, file);
  const CString optimised = OptimisedFor(catalogue, StoredOptimisation(user, systemId));
  if (!optimised.IsEmpty() && !sysdef::WriteLine(file, "# Optimised for " + optimised)) writer.writeFailed = true;
  const int cycle = StoredRouteCycle(user, systemId);
  // The cycle line is written only for a stored cycle above 0.
  if (cycle > 0 && !sysdef::WriteLine(file, CString("cycle " + std::to_string(cycle)))) writer.writeFailed = true;
  const CString baseEsn = BaseUnitEsn(user, systemId);
  writer.WriteRouteGroups(baseEsn, "", systemId);
  // Buffered writes can fail only at the flush, so a close error also counts as a write failure.
  if (std::fclose(file) != 0) writer.writeFailed = true;

  if (!writer.circleEsn.empty()) {
    Warn(link, "Unit " + writer.circleEsn + " is routed through itself: the units below it were left out of " + path);
  }
  // A wired system has no base and no routes: its units are not lost.
  const int unreached = baseEsn.IsEmpty() ? 0 : RoutedUnitCount(user, systemId) - writer.unitsWritten;
  if (unreached > 0) {
    Warn(link, std::to_string(unreached) + " units of " + systemName.str() +
                   " have no route to the base and were left out of " + path);
  }
  if (writer.readFailed || writer.writeFailed) {
    Warn(link, "The route layout " + path + " is incomplete: " +
                   (writer.readFailed ? "the units could not be read" : "it could not be written") +
                   "; no route file was made");
    return result;
  }
  // The compile's error text is read afterwards from the shared route compiler, not from the
  // return value.
  const bool opened = CompileRouteFile(path, kExportBaseVersion);
  const RouteCompiler& compiler = TheRouteCompiler();
  if (!opened || !compiler.RouteErrorText.empty()) {
    // A route file from a failed compile would be programmed as if it were whole.
    std::remove(RouteFilePath(path).c_str());
    link.MessageBox(compiler.RouteErrorText, "Invalid Route file", platform::kMbOk | platform::kMbIconWarning);
    return result;
  }
  result.compiled = true;
  // Success is reported only when the request asks for it. Every failure above has already shown
  // its own box.
  if (request.reportWritten) {
    link.MessageBox("The route of " + systemName.str() + " was written to\n" + path + "\nand compiled into\n" +
                        RouteFilePath(path),
                    kCaption, platform::kMbOk | platform::kMbIconInformation);
  }
  return result;
}

}  // namespace route
