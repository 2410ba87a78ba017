// The generator's services on a job: status, boxes and the cancel request
// reach the job runner and the dialog that owns the job.
#include <gtest/gtest.h>

#include "ioconfig/generator/worker_services.h"
#include "ioconfig/jobs/job_runner.h"
#include "tests/support/windowless_job.h"

namespace generatortest {
namespace {

class RecordingOwner final : public testsupport::WindowlessJobOwner {
public:
  int JobMessageBox(const std::string& text, const std::string& caption, unsigned) override {
    boxes.push_back(caption + ": " + text);
    return 4;
  }
  void SetStatusText(const std::string& text) override { status = text; }

  std::vector<std::string> boxes;
  std::string status;
};

TEST(JobWorkerTest, ServicesReachTheRunnerAndTheOwner) {
  testsupport::IdleJobView view;
  RecordingOwner owner;
  ioconfig::JobRunner runner(view, owner);
  ioconfig::JobWorker worker(runner);
  // Without a running job the status is the dialog's own.
  worker.SetStatus("Generating Tavix Files......");
  EXPECT_EQ(owner.status, "Generating Tavix Files......");
  EXPECT_EQ(worker.MessageBox("The folder", "Problem generating files", 5), 4);
  EXPECT_EQ(owner.boxes, std::vector<std::string>{"Problem generating files: The folder"});
  EXPECT_FALSE(worker.CancelRequested());
  runner.RequestCancel(true);
  EXPECT_TRUE(worker.CancelRequested());
  worker.SetCancellable(true);
  EXPECT_FALSE(runner.IsCancellable()) << "only a running job can be cancelled";
}

}  // namespace
}  // namespace generatortest
