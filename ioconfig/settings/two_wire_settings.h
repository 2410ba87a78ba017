#pragma once
// The two-wire host settings of a system (TempW2SHost, one row a system):
// each setting's list from the catalogue's W2SHostParams, the stored value
// it shows, the row made with the defaults when the system has none, and
// the statement OK adds to the host configuration's change. The Stagger
// list holds "Yes" (position 0, stagger) and "No" (1); the column stores
// the position.
#include <map>
#include <string>
#include <vector>

#include "ioconfig/settings/host_config_model.h"

struct sqlite3;

namespace ioconfig {

struct TwoWireList {
  int listId = 0;
  std::string param;
  bool present = false;  // the catalogue has the setting
  bool option = false;   // "Yes" / "No", stored as the position
  std::vector<std::string> entries;
  int defaultIndex = -1;
  int selected = -1;
};

class TwoWireSettings {
public:
  TwoWireSettings(sqlite3* user, sqlite3* catalogue, int systemId);

  // The lists with the stored values selected. A system without a row gets
  // one holding the defaults at once, kept even when the dialog is then
  // cancelled; false when that could not be written (nothing was).
  bool Open();
  const std::vector<TwoWireList>& Lists() const { return lists_; }
  const TwoWireList* Find(int listId) const;

  // The selections with every setting back at its default.
  std::map<int, int> Defaults() const;
  // Writes the selected entries; a list without a selection is left out.
  BoundStatement SaveStatement(const std::map<int, int>& selections) const;

  // Stagger Rate is offered only while outputs are staggered ("Yes").
  static bool StaggerRateEnabled(int staggerPosition) { return staggerPosition == 0; }

private:
  sqlite3* user_;
  sqlite3* catalogue_;
  int systemId_;
  std::vector<TwoWireList> lists_;
};

// The last Stagger position seen: a selection or close-up that lands on
// another one enables OK and sets the Stagger Rate controls.
class StaggerTracker {
public:
  bool Changed(int position) {
    if (position == last_) return false;
    last_ = position;
    return true;
  }
  void Forget() { last_ = -1; }

private:
  int last_ = -1;
};

}  // namespace ioconfig
