#pragma once
// The exchange of one system between the user database (the parent) and the
// editing copy that holds it while it is edited (the child database, a file
// of its own beside the user database). Opening copies the system into a
// fresh editing copy; saving copies it back into the parent's working copy,
// where it replaces the parent's old copy, and saves the parent. While the
// system is out, the parent's working copy keeps it under a temporary name.
#include <functional>

#include "platform/cstring.h"

namespace configdb {
class AddressListRunner;
class DbConnectionSet;
}  // namespace configdb

namespace ioconfig {

class JobRunner;

// A system of the parent's working copy that is out for editing carries this
// after its name; a saved system that a repair found parked while its name
// exists again carries the second, and goes at the next repair of the
// working copy.
constexpr const char* kParkedSystemSuffix = "-AutoRenamedForChildImport!";
constexpr const char* kParkedForDeletionSuffix = "-DeleteThis-AutoRenamedForChildImport!";

struct ExchangeContext {
  configdb::DbConnectionSet* set = nullptr;
  // Builds the editing copy's address lists.
  configdb::AddressListRunner* builder = nullptr;
  // Status line and progress steps while a job runs; may be null.
  JobRunner* runner = nullptr;
  // Gives systems parked under a temporary name their names back, in the
  // working copy of the current user connection (deleting a parked copy
  // whose name exists again).
  std::function<void()> restoreAutoRenamedSystems;
  // Saves the parent's working copy, exporting nothing; true when saved.
  std::function<bool()> saveParent;
};

// Parks the system in the parent's working copy under its temporary name.
void ParkSystemInParent(configdb::DbConnectionSet& set, const CString& name);

// Results of the two directions.
enum ExchangeResult : int {
  kExchangeDone = 0,
  kExchangeNoChild = 1,    // the editing copy could not be made
  kExchangeNotFound = 2,   // the system is not among the source's saved systems
  kExchangeCopyFailed = 3, // the copy was rolled back
  kExchangeSaveFailed = 4, // copied, but the parent's save did not commit
};

// Makes a fresh editing copy holding the named system of the parent (its
// address lists built, its byte-range table and list table made) and leaves
// the editing pair current.
int LoadSystemIntoChild(const ExchangeContext& context, const CString& name);

// Copies the edited system back into the parent's working copy, gives it its
// name there, saves the parent, and leaves the editing pair current. The
// system gets a new SystemID in the parent; its old copy there goes.
int CopyEditedSystemBack(const ExchangeContext& context, const CString& name);

// The worker of the job that opens a system for editing: LoadSystemIntoChild,
// then the end message kWmJobImported (the request's kind, -1 for an
// exchange), as its last act.
void RunLoadIntoChildWorker(const ExchangeContext& context, const CString& name, int& result);

}  // namespace ioconfig
