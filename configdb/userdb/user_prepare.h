#pragma once
// Preparation of a user database for editing: brings the schema into
// existence on a new or old file, repairs what older programs left, attaches
// the catalogue, builds the Temp working copy, runs the version upgrade and
// the host and alias-mode repairs, refreshes I/O parameters when the
// catalogue's I/O tables changed, recreates the views, opens the working
// connections and starts the address-list builder.
//
// A picker (pickerMode set) only reads the database: nothing is written to it.
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace configdb {

class AddressListRunner;
class DbConnectionSet;

struct PrepareHooks {
  // Advances the running job's progress bar by one step.
  std::function<void()> stepProgress;
  // Saves the working copy after the I/O refresh added rows; 0 ok. Unset:
  // the refreshed tables (BaseUnit, Cards, IOs, IOParams) are written back
  // in one transaction.
  std::function<int()> saveWorkingCopy;
  // Restores systems that an interrupted edit left renamed in the working copy.
  std::function<void()> restoreAutoRenamedSystems;
  // Starts the editor's 100 ms timer that watches the builder's state.
  std::function<void()> startPollTimer;
};

// What a preparation did, for callers that act on it, show or measure it.
struct PrepareStats {
  bool exportAllOnSave = false;  // cards were upgraded: the next save exports every system
  bool ioRefreshRan = false;     // the catalogue-change refresh of I/O parameters ran
  bool builderOnThread = false;  // the address-list builder was started on a thread
  struct StepTime {
    std::string name;
    double seconds;
  };
  std::vector<StepTime> stepTimes;  // in the order the steps ran
};

// Points the address-list builder at the current pair (stopping a builder
// still running first): the user file, the catalogue and, lent for its next
// run, the pair's scratch database.
void AimAddressListBuilder(DbConnectionSet& set, AddressListRunner& builder);

// Returns the error word: bit (n mod 32) set when counted step n failed; 0
// when every counted step succeeded. A non-zero word has been reported once
// ("Create user database error!") before the working connections were opened.
int PrepareUserDb(DbConnectionSet& set, AddressListRunner& builder, bool runBuilder, const PrepareHooks& hooks = {},
                  PrepareStats* stats = nullptr);

}  // namespace configdb
