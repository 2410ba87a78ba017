#pragma once
// The address-list builder's job: what preparation hands to the builder and
// the state word through which the editor sees it finish or asks it to stop.
// The builder opens the user database and the catalogue itself from the
// paths given; the scratch database comes as a lease that ends with the
// builder's run.
#include <atomic>
#include <memory>
#include <thread>

#include "configdb/connections/db_handle.h"
#include "platform/cstring.h"

namespace configdb {

enum AddressListState : int {
  kAddressListRunning = 0,
  kAddressListStopRequested = 1,
  kAddressListFinished = 2,  // 2 or more: finished
};

struct AddressListJob {
  CString userPath;       // the user database the lists are built for
  CString cataloguePath;  // the catalogue file
  bool skip = false;      // set for a picker: the builder only marks itself finished
  // The editor's scratch connection, lent for the builder's run: the runner
  // ends the lease when the builder returns.
  DbLease scratch;
  std::atomic<int> state{kAddressListFinished};
};

// The builder behind the job. Run sets the state word to 2 or more on every
// way out and returns the builder's result: 0 done, 1 for a null job; the
// real builder (registered from above with SetBuilder) has more.
class AddressListBuilder {
public:
  virtual ~AddressListBuilder() = default;
  virtual int Run(AddressListJob* job) = 0;
};

// The builder used until address lists are built: it does no work and only
// reports itself finished.
class FinishedOnlyAddressListBuilder final : public AddressListBuilder {
public:
  int Run(AddressListJob* job) override;
};

// Starts a builder on a worker thread or runs it inline, and stops it.
class AddressListRunner {
public:
  AddressListRunner();
  ~AddressListRunner();
  AddressListRunner(const AddressListRunner&) = delete;
  AddressListRunner& operator=(const AddressListRunner&) = delete;

  AddressListJob& Job() { return job_; }
  // The builder used from now on; null restores the finished-only one.
  void SetBuilder(std::shared_ptr<AddressListBuilder> builder);

  // Stops a running builder first, sets the state to running and starts it;
  // false when the thread could not be made (the caller then runs it inline).
  bool Start();
  // Runs the builder on the calling thread.
  int RunInline();
  // When a builder thread was started: asks it to stop (unless it is already
  // finished), waits in steps of 10 ms until it reports finished, and joins it.
  void Stop();
  // When a builder thread was started: waits for it to finish its run
  // undisturbed, and joins it.
  void Join();
  bool Started() const { return thread_.joinable(); }
  int State() const { return job_.state.load(); }

private:
  AddressListJob job_;
  std::shared_ptr<AddressListBuilder> builder_;
  std::thread thread_;
};

}  // namespace configdb
