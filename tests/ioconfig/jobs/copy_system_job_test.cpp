// Job 102's worker on a real working copy: what its progress window says,
// in order, up to the end message, whether the copy succeeds or fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"
#include "ioconfig/jobs/save_jobs.h"
#include "tests/support/userdb/standard_user_db.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "tests/support/windowless_job.h"

namespace {

// No job window is up, so the runner shows the job's statuses on the owner:
// one log of statuses and the end, in the order they came.
class LoggingOwner final : public testsupport::WindowlessJobOwner {
public:
  int JobMessageBox(const std::string&, const std::string& caption, unsigned) override {
    log.push_back("box " + caption);
    return 1;
  }
  void SetStatusText(const std::string& text) override { log.push_back("status " + text); }
  void SendEndMessage(unsigned message, std::uintptr_t wParam) override {
    log.push_back("end " + std::to_string(message) + " " + std::to_string(wParam));
  }
  void PostEndMessage(unsigned message, std::uintptr_t wParam) override { SendEndMessage(message, wParam); }

  std::vector<std::string> log;
};

TEST(CopySystemJob, SaysEndingBeforeItsEndMessage) {
  const std::string copied = std::to_string(ioconfig::kWmJobCopied) + " ";
  const struct Case {
    bool cardsLost;  // the working copy without its cards table: the copy fails
    std::vector<std::string> log;
  } cases[] = {
      {false, {"status Start to copy system", "status Saving and exporting...", "status Ending...",
               "end " + copied + std::to_string(ioconfig::kCopyJobDone)}},
      // The copy shows its own failure box, before the end.
      {true, {"status Start to copy system", "status Ending...",
              "end " + copied + std::to_string(ioconfig::kCopyJobFailed)}},
  };
  for (const Case& c : cases) {
    testsupport::UserDbFixture fx;
    fx.Exec("ATTACH DATABASE ':memory:' AS MemDB");
    if (c.cardsLost) fx.Exec("ALTER TABLE TempCards RENAME TO TempCardsGone");
    testsupport::IdleJobView view;
    LoggingOwner owner;
    ioconfig::JobRunner runner(view, owner);
    ioconfig::CopySystemRequest request;
    request.name = "Copy of Modbus Default";
    request.sourceId = testsupport::userdb::kModbusDefault;
    request.destinationId = 1000;
    ioconfig::RunCopySystemWorker(runner, fx.User(), fx.Catalogue(), request, [] {
      ioconfig::SaveOutcome saved;
      saved.result = ioconfig::SaveResult::kSaved;
      return saved;
    });
    EXPECT_EQ(owner.log, c.log) << (c.cardsLost ? "failed copy" : "copy");
  }
}

}  // namespace
