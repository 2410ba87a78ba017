#pragma once
// The rules of the Host Configurations dialog, without a window: what each
// list holds and shows, which controls a bus type disables or hides, the
// range labels, the checks OK makes, and what OK writes. OK writes the row
// of the system's bus (only the parameters the catalogue gives that bus),
// copies the global parameters into the system's other bus rows, and
// stores the playback flag and the caller's further statements (the
// two-wire settings), all as one change.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "configdb/sql_helpers.h"
#include "ioconfig/settings/host_catalogue.h"
#include "ioconfig/settings/host_row.h"
#include "ioconfig/settings/range_list_fill.h"

struct sqlite3;

namespace ioconfig {

struct BoundStatement {
  std::string sql;
  configdb::SqlParams params;
};

struct HostConfigRequest {
  sqlite3* user = nullptr;
  sqlite3* catalogue = nullptr;
  int systemId = 0;
  std::string busType;
  int systemTypeId = 1;  // 2: a two-wire system
};

// One list of the dialog: its entries and the one selected (-1 none). A
// range of more than 10,000 steps comes as `batches` instead, its first
// entry already in `entries`.
struct HostListState {
  int listId = 0;
  std::string param;
  std::vector<std::string> entries;
  int selected = -1;
  std::optional<RangeListFill> batches;
};

struct HostConfigState {
  std::string caption;
  int width = 480;
  int height = 420;
  std::vector<HostListState> lists;
  std::map<int, bool> boxes;         // check box id -> ticked
  std::map<int, std::string> texts;  // range labels and offset edits
  std::set<int> disabled;
  std::set<int> hidden;
  bool twoWire = false;
  bool playback = false;
};

// What the controls hold when OK is pressed.
struct HostConfigEntries {
  std::map<int, std::string> texts;  // list and edit id -> text
  std::map<int, int> selections;     // list id -> selected position, -1 none
  std::map<int, bool> boxes;
  bool playback = false;
};

struct HostFieldFailure {
  int focusId = 0;
  std::string caption;  // the field's label
  std::string message;  // "<label> out of range!" or "<label> contains invalid character!"
};

class HostConfigModel {
public:
  explicit HostConfigModel(HostConfigRequest request);

  // Reads the row and the catalogue; the state the dialog opens with.
  HostConfigState Load(const std::string& templateCaption);
  const HostConfigRequest& Request() const { return request_; }

  // The first field OK refuses, in the dialog's order; nullopt when all pass.
  std::optional<HostFieldFailure> Validate(const HostConfigEntries& entries) const;
  // The statements OK runs: the row, the global copy, the playback flag.
  std::vector<BoundStatement> SaveStatements(const HostConfigEntries& entries) const;
  // Validates nothing; runs SaveStatements and `more` as one change. False
  // (nothing kept, the failure reported) when a statement failed.
  bool Save(const HostConfigEntries& entries, const std::vector<BoundStatement>& more) const;

private:
  HostListState FillList(int listId, const std::string& param) const;
  void ApplyBusRules(HostConfigState& state) const;
  bool Present(const std::string& param) const;

  HostConfigRequest request_;
  HostCatalogue catalogue_;
  HostRow row_;
  std::map<std::string, BusRange> ranges_;
};

// Runs the statements as one change; false when one failed (all undone).
bool RunStatementsAsOneChange(sqlite3* db, const std::vector<BoundStatement>& statements, unsigned trace);

}  // namespace ioconfig
