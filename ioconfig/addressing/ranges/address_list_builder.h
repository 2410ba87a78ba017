#pragma once
// The address-list builder: names every address of every bus once and keeps
// the names in the user database (<stem>AddrList), so that later runs only
// copy them. It runs on a worker thread when the editor opens, or inline in
// the load and import jobs, always on connections of its own (with a busy
// timeout, as the editor's connections use the same file meanwhile). A range
// whose list is complete is left alone; an incomplete one (a new file, a run
// stopped or killed half-way) is written again whole, in one transaction.
#include <functional>

#include "configdb/userdb/address_list_job.h"

namespace ioconfig {

// Results of a run.
constexpr int kBuildDone = 0;
constexpr int kBuildNoRanges = 1;     // the catalogue's ranges cannot be read
constexpr int kBuildStopped = 2;      // stopped on request
constexpr int kBuildWriteFailed = -1; // a list could not be written; later ranges are left

// How long a connection of the builder waits for another one's lock.
constexpr int kBuilderBusyTimeoutMs = 5000;

// What one run did.
struct AddressListReport {
  int rangesComplete = 0;  // found complete and left alone
  int rangesBuilt = 0;     // written anew
  int rowsWritten = 0;
  bool namesRenumbered = false;  // old address-based MODBUS names were renamed
};

class BusAddressListBuilder final : public configdb::AddressListBuilder {
public:
  // 1 for a null job; otherwise the result of BuildBusAddressLists. The
  // state is 2 on every way out.
  int Run(configdb::AddressListJob* job) override;

  // Called as each catalogue range is taken up, with its index from 0.
  void SetRangeObserver(std::function<void(int)> observer) { observer_ = std::move(observer); }
  // The report of the last run; read it once the state reads 2.
  const AddressListReport& LastReport() const { return report_; }

private:
  std::function<void(int)> observer_;
  AddressListReport report_;
};

// Completes every bus address list of the job's user file from the job's
// catalogue file, then renames old address-based MODBUS names; a stop
// request takes effect after the range in progress. A skipping job (a
// picker) touches nothing. Sets the state to 2 and returns one of the
// results above.
int BuildBusAddressLists(configdb::AddressListJob& job, AddressListReport& report,
                         const std::function<void(int)>& onRange = {});

}  // namespace ioconfig
