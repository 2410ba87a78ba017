#pragma once
// The background job runner: the user-interface thread shows the modal
// progress window while the work runs on a worker thread; the worker reports
// through the calls below and ends the job with a numbered end message,
// whose handler on the user-interface thread calls EndJob. One job at a
// time per runner. The progress window is a dialog of its own behind
// JobProgressView, so this library stays free of any toolkit.
//
// The user-interface thread never blocks on the worker: it sits in the
// progress window's modal loop and afterwards serves events until the
// worker has returned, so a worker waiting for a box or a call is always
// answered.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_owner.h"

namespace ioconfig {

class JobProgressView {
public:
  virtual ~JobProgressView() = default;
  // User-interface thread: shows the window modally with the caption,
  // status and progress range (Cancel disabled), calls opened() once it is
  // up, and returns the code given to Close.
  virtual int RunModal(const std::string& title, const std::string& status, int range,
                       const std::function<void()>& opened) = 0;
  virtual void Close(int code) = 0;
  // From any thread; each returns once the window shows it.
  virtual void SetStatus(const std::string& text) = 0;
  virtual int Step() = 0;  // the bar's position before the step
  virtual void EnableCancel(bool on) = 0;
  // User-interface thread: handles events until done() holds.
  virtual void ServeUntil(const std::function<bool()>& done) = 0;
  // Queues a call for the user-interface thread.
  virtual void PostToUi(std::function<void()> call) = 0;
};

class JobRunner {
public:
  JobRunner(JobProgressView& view, JobOwner& owner);
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Runs the job and returns the code its end handler gave EndJob;
  // kJobNotStarted when no worker could be made (the window is closed
  // again, the failure shown, nothing of the work has run), kJobBusy while
  // another job runs.
  int Run(const JobSpec& spec, std::function<void()> work);
  // User-interface thread, from the end handlers: closes the progress
  // window with the code; no job runs afterwards and both cancel flags are
  // clear.
  void EndJob(int code);
  bool Running() const { return running_.load(); }
  JobCode Code() const { return code_.load(); }
  JobOwner& Owner() const { return owner_; }
  // The worker of the last job has returned (true while none was started).
  bool WorkerFinished() const { return workerDone_.load(); }

  // --- Worker side ---
  // One step of the progress bar while a job runs; 0 and nothing otherwise.
  int StepProgress();
  // The job's status line while a job runs, else the dialog's status text.
  void SetJobStatus(const std::string& text);
  // While a job runs: whether the worker can stop cleanly now (enables Cancel).
  void SetCancellable(bool on);
  bool IsCancellable() const { return cancellable_.load(); }
  void RequestCancel(bool on) { cancelRequested_.store(on); }
  bool CancelRequested() const { return cancelRequested_.load(); }
  // The worker's last act: the end message, sent (waits for its handler)
  // or posted.
  void SendEnd(unsigned message, std::uintptr_t wParam);
  void PostEnd(unsigned message, std::uintptr_t wParam);

  // The progress window's Cancel button: asks, then requests the stop or
  // says that it is too late.
  void OnCancelPressed();

  // How a worker thread is made; false when it cannot be. Tests make it fail.
  using ThreadStarter = std::function<bool(std::thread& thread, std::function<void()> body)>;
  void SetThreadStarter(ThreadStarter starter) { starter_ = std::move(starter); }

private:
  void Join();

  JobProgressView& view_;
  JobOwner& owner_;
  ThreadStarter starter_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<JobCode> code_{kJobNone};
  std::atomic<bool> cancellable_{false};
  std::atomic<bool> cancelRequested_{false};
  std::atomic<bool> endSent_{false};
  std::atomic<bool> workerDone_{true};
  unsigned generation_ = 0;  // user-interface thread only
};

}  // namespace ioconfig
