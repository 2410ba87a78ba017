/*
 * Builds one choice list per two-wire host parameter from the catalogue's W2SHostParams rows,
 * selects each list's stored value from the system's TempW2SHost row, and writes selections back
 * as one UPDATE. Open makes every list before reading the stored row. Defaults and SaveStatement
 * use the lists' params and entries, so they give nothing before Open ran. A system without a
 * stored row gets one inserted with the defaults.
 */
#include "ioconfig/settings/two_wire_settings.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/settings/host_config_ids.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 45170;

struct Setting {
  int listId;
  const char* param;
};
// This table's order is the column order of the SELECT in Open, which reads stored column i into
// list i.
constexpr Setting kSettings[] = {{kTwMaxRtu, "MaxRTUID"},       {kTwSlots, "CommSlots"},
                                 {kTwBitWidth, "CommBitWidth"}, {kTwClearDelay, "ClearDelay"},
                                 {kTwStagger, "Stagger"},       {kTwRate, "StaggerRate"},
                                 {kTwTripCurrent, "TripCurrent"}, {kTwTripPeriod, "TripPeriod"}};

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TwoWireSettings::TwoWireSettings(sqlite3* user, sqlite3* catalogue, int systemId)
    : user_(user), catalogue_(catalogue), systemId_(systemId) {}

const TwoWireList* TwoWireSettings::Find(int listId) const {
  for (const TwoWireList& list : lists_) {
    if (list.listId == listId) return &list;
  }
  return nullptr;
}

bool TwoWireSettings::Open() {
  lists_.clear();
  for (const Setting& s : kSettings) {
    TwoWireList list;
    list.listId = s.listId;
    list.param = s.param;
    configdb::SqlRows rows(catalogue_,
                           "SELECT Type, MinValue, MaxValue, DefaultValue FROM W2SHostParams WHERE ParamName = ? "
                           "ORDER BY ID LIMIT 1",
                           kTrace + 1, {s.param});
    // A parameter without a catalogue row still gets a list, with no entries.
    if (rows.Next()) {
      list.present = true;
      list.option = rows.Text(0).EqualsNoCase("Option");
      const int defaultValue = rows.Int(3);
      if (list.option) {
        list.entries = {"Yes", "No"};
        // An option lists "Yes" then "No" and stores its index. A default of 0 or 1 picks an entry
        // directly, and any other default selects none.
        list.defaultIndex = defaultValue == 0 || defaultValue == 1 ? defaultValue : -1;
      } else {
        // One entry per integer from MinValue to MaxValue. A default outside them selects the
        // first entry.
        for (long long v = rows.Int(1); v <= rows.Int(2); ++v) list.entries.push_back(std::to_string(v));
        const int at = IndexOf(list.entries, std::to_string(defaultValue));
        list.defaultIndex = at >= 0 ? at : (list.entries.empty() ? -1 : 0);
      }
      list.selected = list.defaultIndex;
    }
    lists_.push_back(std::move(list));
  }

  configdb::SqlRows stored(user_,
                           "SELECT MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, StaggerRate, TripCurrent, "
                           "TripPeriod FROM TempW2SHost WHERE SystemID = " +
                               configdb::IntToStr(systemId_),
                           kTrace + 2);
  if (stored.Next()) {
    for (std::size_t i = 0; i < lists_.size(); ++i) {
      TwoWireList& list = lists_[i];
      const int column = static_cast<int>(i);
      int at = -1;
      if (list.option) {
        // NULL reads as 0: outputs staggered.
        const int position = stored.IsNull(column) ? 0 : stored.Int(column);
        // A stored option is its index into "Yes"/"No"; a value outside the entries keeps the
        // default.
        at = position >= 0 && position < static_cast<int>(list.entries.size()) ? position : -1;
      } else if (!stored.IsNull(column)) {
        // A numeric value is matched as text, so a stored value that is not in the list keeps the
        // default, as NULL does.
        at = IndexOf(list.entries, stored.Text(column).str());
      }
      if (at >= 0) list.selected = at;
    }
    return true;
  }
  // A system without its row gets one with the defaults now.
  std::vector<BoundStatement> make = {
      {"INSERT INTO TempW2SHost (SystemID) VALUES (" + std::to_string(systemId_) + ")", {}},
      SaveStatement(Defaults())};
  // The INSERT creates the row and the UPDATE built from Defaults fills it, both as one change.
  // Their result is what Open returns.
  return RunStatementsAsOneChange(user_, make, kTrace + 3);
}

std::map<int, int> TwoWireSettings::Defaults() const {
  std::map<int, int> selections;
  // Every list maps to its defaultIndex; SaveStatement skips those outside the list's entries.
  for (const TwoWireList& list : lists_) selections[list.listId] = list.defaultIndex;
  return selections;
}

BoundStatement TwoWireSettings::SaveStatement(const std::map<int, int>& selections) const {
  BoundStatement statement;
  std::string sets;
  for (const TwoWireList& list : lists_) {
    const auto it = selections.find(list.listId);
    if (it == selections.end() || it->second < 0 || it->second >= static_cast<int>(list.entries.size())) continue;
    if (!sets.empty()) sets += ", ";
    sets += list.param + " = CAST(? AS INTEGER)";
    // An option writes its index and the others write the entry's text; SQL casts both to integer.
    statement.params.emplace_back(list.option ? std::to_string(it->second) : list.entries[static_cast<std::size_t>(it->second)]);
  }
  // Nothing to write still makes a statement that runs and changes nothing.
  statement.sql = sets.empty() ? "SELECT 1"
                               : "UPDATE TempW2SHost SET " + sets + " WHERE SystemID = " + std::to_string(systemId_);
  return statement;
}

}  // namespace ioconfig
