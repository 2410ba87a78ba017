#pragma once
// The route export: one system's route tree of the working copy written as a
// route layout text ("<system>_route.txt") and compiled at once into the
// route file beside it. It may run on a job's worker: the dialog is reached
// only through the link, and the automation record (UI thread only) is handed
// in by the caller, which stores the layout's path back into it.
#include <cstdio>
#include <set>
#include <string>

#include "platform/cstring.h"
#include "route/route_dialog_link.h"

struct sqlite3;

namespace route {

// The automation record's mode that makes the export write beside the export
// file named in the record's text (a route table extraction is pending).
constexpr int kAutoLoadRouteTableMode = 10;
// The base version the export compiles for (v2.60).
constexpr int kExportBaseVersion = 572;

struct RouteExportRequest {
  CString systemName;  // "" the systems combo's system
  CString folder;      // "" the program folder
  CString fileName;    // "" systemName + "_route.txt"
  std::string programFolder;
  int autoMode = 0;      // copied from the automation record on the UI thread
  std::string autoText;  // its text
  // A user's own export ends with a box naming the files it wrote (a failure
  // always has one); an export inside a longer run stays quiet.
  bool reportWritten = false;
};

struct RouteExportResult {
  std::string layoutPath;  // the layout written; "" when none was
  bool compiled = false;   // the route file beside it compiled without error
  bool storeAutoText = false;  // the caller sets the record's text to layoutPath
};

RouteExportResult ExportRouteFile(sqlite3* user, sqlite3* catalogue, RouteDialogLink& link,
                                  const RouteExportRequest& request);

// A 16-digit ESN whose middle eight digits are zeros is written as 8 digits.
std::string RouteEsnText(const std::string& esn);

// Writes the route groups under one parent, recursively. The parents already
// written are remembered, so a circle in imported data ends instead of
// recursing for ever.
class RouteGroupWriter {
public:
  RouteGroupWriter(sqlite3* user, std::FILE* file) : user_(user), file_(file) {}
  void WriteRouteGroups(const CString& parentEsn, const std::string& indent, int systemId);

  int unitsWritten = 0;
  bool readFailed = false;
  bool writeFailed = false;
  std::string circleEsn;  // the first unit met again below itself

private:
  void Line(const std::string& text);
  sqlite3* user_;
  std::FILE* file_;
  std::set<std::string> visited_;
};

// The layout's path for a pending route table extraction: the export file's
// path without its extension, followed by "_route.txt".
std::string LayoutBesideExportFile(const std::string& exportFile);

}  // namespace route
