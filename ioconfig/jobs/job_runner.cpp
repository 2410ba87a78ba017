/*
 * Runs one job at a time. Run opens the modal progress window and, once the window is up, starts
 * the worker thread. When the worker finishes, it checks whether it sent an end message; if not,
 * it posts EndJob(kJobEndedUnreported) to the user-interface thread. After the window closes, Run
 * serves events until the worker has returned, and then joins it. The worker and the
 * user-interface thread share state only through the atomic flags.
 */
#include "ioconfig/jobs/job_runner.h"

#include <system_error>

#include "platform/message_box.h"

namespace ioconfig {
namespace {

bool StartStdThread(std::thread& thread, std::function<void()> body) {
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

JobRunner::JobRunner(JobProgressView& view, JobOwner& owner) : view_(view), owner_(owner), starter_(StartStdThread) {}

JobRunner::~JobRunner() { Join(); }

void JobRunner::Join() {
  if (thread_.joinable()) thread_.join();
}

int JobRunner::Run(const JobSpec& spec, std::function<void()> work) {
  // Returns before Join so that a running job's thread is never joined from here.
  if (running_.load()) return kJobBusy;
  // Joins the previous job's thread before a new one is assigned to thread_, since assigning to a
  // joinable std::thread terminates the program.
  Join();
  // A posted fallback EndJob remembers the generation of its own job. If it arrives after a later
  // job has begun, the generation check (2 against 1) keeps it from closing the new job's window.
  const unsigned generation = ++generation_;
  running_ = true;
  code_ = spec.code;
  cancellable_ = false;
  cancelRequested_ = false;
  endSent_ = false;
  workerDone_ = false;
  bool startFailed = false;

  auto body = [this, generation, work = std::move(work)] {
    work();
    // A worker that returns without ending its job would leave the modal
    // window up with nothing to close it.
    if (!endSent_.load()) {
      view_.PostToUi([this, generation] {
        if (running_.load() && generation_ == generation) EndJob(kJobEndedUnreported);
      });
    }
    // Set last, so ServeUntil stops only after the worker's final call has been answered.
    workerDone_ = true;
  };
  const int result = view_.RunModal(spec.title, spec.status, spec.range, [&] {
    if (!starter_(thread_, body)) {
      // When no thread is made, workerDone_ is set so that ServeUntil returns at once. EndJob
      // closes the window from inside its own opened callback.
      startFailed = true;
      workerDone_ = true;
      EndJob(kJobNotStarted);
    }
  });
  // The end handler may run before the worker has returned from its last
  // call; serve until it has, then join.
  view_.ServeUntil([this] { return workerDone_.load(); });
  Join();
  // The error box is shown only after the progress window has closed.
  if (startFailed) {
    platform::ShowMessageBox("The operation \"" + spec.title + "\" could not be started. Nothing was changed.",
                             "Operation not started", platform::kMbOk | platform::kMbIconError);
    return kJobNotStarted;
  }
  return result;
}

void JobRunner::EndJob(int code) {
  view_.Close(code);
  running_ = false;
  code_ = kJobNone;
  cancelRequested_ = false;
  cancellable_ = false;
}

int JobRunner::StepProgress() {
  // Outside a job nothing is drawn and the result is 0.
  if (!running_.load()) return 0;
  return view_.Step();
}

void JobRunner::SetJobStatus(const std::string& text) {
  if (running_.load()) {
    view_.SetStatus(text);
  } else {
    owner_.SetStatusText(text);
  }
}

void JobRunner::SetCancellable(bool on) {
  if (!running_.load()) return;
  cancellable_ = on;
  view_.EnableCancel(on);
}

void JobRunner::SendEnd(unsigned message, std::uintptr_t wParam) {
  endSent_ = true;
  owner_.SendEndMessage(message, wParam);
}

void JobRunner::PostEnd(unsigned message, std::uintptr_t wParam) {
  endSent_ = true;
  owner_.PostEndMessage(message, wParam);
}

void JobRunner::OnCancelPressed() {
  if (platform::ShowMessageBox("Do you really want to cancel the operation?", "Cancel Operation",
                               platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes) {
    return;
  }
  // Cancel is disabled before the answer is acted on, so it cannot be pressed a second time.
  view_.EnableCancel(false);
  if (cancellable_.load()) {
    RequestCancel(true);
  } else {
    platform::ShowMessageBox("The operation is already completed.", "Not Canceled", platform::kMbOk);
  }
}

}  // namespace ioconfig
