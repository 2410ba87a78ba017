#pragma once
// A builder that goes on working after it returned, as one on its own thread
// does: the state word reads "running" until the test releases it, which it
// must do before the window (and with it the job) goes.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "configdb/userdb/address_list_job.h"

namespace editortest {

class HeldBuilder final : public configdb::AddressListBuilder {
public:
  int Run(configdb::AddressListJob* job) override {
    std::lock_guard lock(mutex_);
    thread_ = std::thread([this, job] {
      while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      job->state = configdb::kAddressListFinished;
    });
    return 0;
  }
  // Lets the builder finish and waits until it has: the state word reads
  // "finished" afterwards.
  void Release() {
    release_ = true;
    // Run() starts the thread on the runner's own thread.
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }
  ~HeldBuilder() override { Release(); }

private:
  std::atomic<bool> release_{false};
  std::mutex mutex_;
  std::thread thread_;
};

}  // namespace editortest
