// The address-list builder's runner: the builder started on a worker thread or
// run inline, stopped and joined, and the finished-only builder used until a
// real one is set (address_list_job.h).
#include "configdb/userdb/address_list_job.h"

#include <system_error>

#include "platform/clock.h"

namespace configdb {

int FinishedOnlyAddressListBuilder::Run(AddressListJob* job) {
  if (job == nullptr) return 1;
  job->state.store(kAddressListFinished);
  return 0;
}

AddressListRunner::AddressListRunner() : builder_(std::make_shared<FinishedOnlyAddressListBuilder>()) {}

AddressListRunner::~AddressListRunner() { Stop(); }

void AddressListRunner::SetBuilder(std::shared_ptr<AddressListBuilder> builder) {
  Stop();
  builder_ = builder ? std::move(builder) : std::make_shared<FinishedOnlyAddressListBuilder>();
}

bool AddressListRunner::Start() {
  Stop();
  job_.state.store(kAddressListRunning);
  try {
    std::shared_ptr<AddressListBuilder> builder = builder_;
    thread_ = std::thread([builder, this] {
      builder->Run(&job_);
      job_.scratch = DbLease();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int AddressListRunner::RunInline() {
  job_.state.store(kAddressListRunning);
  const int result = builder_->Run(&job_);
  job_.scratch = DbLease();
  return result;
}

void AddressListRunner::Join() {
  if (thread_.joinable()) thread_.join();
}

void AddressListRunner::Stop() {
  if (!thread_.joinable()) return;
  int expected = kAddressListRunning;
  job_.state.compare_exchange_strong(expected, kAddressListStopRequested);
  while (job_.state.load() < kAddressListFinished) platform::GetClock().Sleep(10);
  thread_.join();
}

}  // namespace configdb
