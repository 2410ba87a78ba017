/*
 * Routes the generator's requests: the base class sends its boxes straight to the platform box,
 * and JobWorker passes every call on to its runner, sending its boxes through the runner's
 * Owner().
 */
#include "ioconfig/generator/worker_services.h"

#include "ioconfig/jobs/job_runner.h"
#include "platform/message_box.h"

namespace ioconfig {

int GeneratorWorker::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return platform::ShowMessageBox(text, caption, style);
}

void JobWorker::SetStatus(const std::string& text) { runner_.SetJobStatus(text); }
void JobWorker::Step() { runner_.StepProgress(); }
int JobWorker::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return runner_.Owner().JobMessageBox(text, caption, style);
}
void JobWorker::SetCancellable(bool on) { runner_.SetCancellable(on); }
bool JobWorker::CancelRequested() { return runner_.CancelRequested(); }

}  // namespace ioconfig
