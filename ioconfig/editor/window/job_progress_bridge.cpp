// The job runner's progress window (job_progress_bridge.h).
#include "ioconfig/editor/window/job_progress_bridge.h"

#include "ui/interaction.h"

namespace ioconfig {

int JobProgressBridge::RunModal(const std::string& title, const std::string& status, int range,
                                const std::function<void()>& opened) {
  dialog_.title = title;
  dialog_.status = status;
  dialog_.range = range;
  dialog_.onOpened = opened;
  dialog_.onCancel = [this] {
    if (runner_) runner_->OnCancelPressed();
  };
  const int result = dialog_.DoModal();
  dialog_.onOpened = nullptr;
  return result;
}

void JobProgressBridge::ServeUntil(const std::function<bool()>& done) {
  while (!ui::PumpUntil(done, 1000)) {
  }
}

// Through the window's own channel: a call still queued when the window's
// object has gone is dropped with it.
void JobProgressBridge::PostToUi(std::function<void()> call) { dialog_.Post(std::move(call)); }

}  // namespace ioconfig
