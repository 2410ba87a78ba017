// The generator's ways out: a missing name, a path too long, a version
// folder it cannot write (through the write-check seam), a cancel between
// unit files, and a second run over the same version folder.
#include <sys/stat.h>

#include <cerrno>

#include "configdb/utilities/file_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/ioconfig/generator/generator_fixture.h"

namespace generatortest {
namespace {

// Every test in this file generates this one system.
constexpr const char* kSystem = "Modbus Default";

// Fails the write check the given number of times, for the reason given.
class FailingAccess final : public ioconfig::VersionFolderAccess {
public:
  // With reason 1 the write check fails, and with reason 2 the rename returns EBUSY, for the first
  // `failures` calls. After that, or for the other hook, the base class decides. Only GrantWrite
  // calls are counted in checks.
  FailingAccess(int reason, int failures) : reason_(reason), failures_(failures) {}
  bool GrantWrite(const std::string& folder) override {
    ++checks;
    if (reason_ == 1 && failures_ > 0) {
      --failures_;
      return false;
    }
    return VersionFolderAccess::GrantWrite(folder);
  }
  int RenameOntoItself(const std::string& folder) override {
    if (reason_ == 2 && failures_ > 0) {
      --failures_;
      return EBUSY;
    }
    return VersionFolderAccess::RenameOntoItself(folder);
  }
  int checks = 0;

private:
  int reason_;
  int failures_;
};

class GeneratorPathsTest : public GeneratorTest {
protected:
  // A version folder from an earlier generation, swapped into place.
  void MakeVersionFolder() {
    // The generator writes into the _TEMP work folder, and ReplaceWithTempFolder moves it into
    // place. Its result must be the version folder, so the next run finds that folder already
    // there.
    const CString work = Generate(kSystem);
    ASSERT_FALSE(work.IsEmpty());
    ASSERT_EQ(configdb::ReplaceWithTempFolder(work).str(), VersionFolder(kSystem));
  }
};

// An empty name gives an empty result and one box captioned "Which System?". The systems folder is
// never even created.
TEST_F(GeneratorPathsTest, WithoutANameNothingIsWritten) {
  boxes_.Expect("You must specify a System");
  EXPECT_EQ(Generate(""), "");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].caption, "Which System?");
  EXPECT_FALSE(platform::FolderExists(SystemsFolder()));
}

TEST_F(GeneratorPathsTest, ANameTooLongForThePathIsRefusedBeforeAnyFile) {
  // A 240-character name, put into both TempSystems and Systems so every lookup of the system
  // finds it under the new name.
  const std::string name(240, 'L');
  db_.Exec("UPDATE TempSystems SET SystemName = '" + name + "' WHERE SystemName = '" + kSystem + "'");
  db_.Exec("UPDATE Systems SET SystemName = '" + name + "' WHERE SystemName = '" + kSystem + "'");
  boxes_.Expect("Cannot export necessary files for this system!");
  EXPECT_EQ(Generate(CString(name)), "");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].caption, "Error");
  EXPECT_NE(boxes_.Shown()[0].text.find("for system " + name + ".\n"), std::string::npos);
  EXPECT_EQ(boxes_.Shown()[0].style & platform::kMbIconMask, platform::kMbIconError);
  EXPECT_FALSE(platform::FolderExists(VersionFolder(name))) << "no version folder";
  EXPECT_FALSE(platform::FolderExists(VersionFolder(name) + "_TEMP")) << "no work folder";
}

// Each case allows five failures, more than the two checks made, so the Retry fails again and the
// Cancel ends the run with "Thread_Canceled". For reason 2 the write check itself passes, yet
// checks still counts two.
TEST_F(GeneratorPathsTest, AFolderItCannotWriteAsksRetryOrCancel) {
  MakeVersionFolder();
  struct Case {
    int reason;
    const char* reasonText;
  };
  for (const Case c : {Case{1, "is not allowing Write access."},
                       Case{2, "(or a file in that folder) is being used by another process."}}) {
    SCOPED_TRACE(c.reason);
    // Retry once (the check fails again), then Cancel.
    FailingAccess access(c.reason, 5);
    boxes_.Expect("Problem generating files", platform::kIdRetry);
    boxes_.Expect("Problem generating files", platform::kIdCancel);
    // Shown() keeps every box of the test, from MakeVersionFolder and earlier loop rounds too, so
    // this run's boxes are indexed from the count taken here.
    const std::size_t before = boxes_.Shown().size();
    EXPECT_EQ(Generate(kSystem, nullptr, &access), "Thread_Canceled");
    EXPECT_EQ(access.checks, 2) << "Retry checks again";
    ASSERT_EQ(boxes_.Shown().size(), before + 2);
    const platform::MessageBoxRequest box = boxes_.Shown()[before];
    EXPECT_EQ(box.text, "System has been updated in the database but Corvane cannot generate extra files that it "
                        "needs.\n\nThe folder:\n   " +
                            VersionFolder(kSystem) + "\n" + c.reasonText + "\n\nPlease remedy this problem and try again.\n");
    EXPECT_EQ(box.style, platform::kMbRetryCancel | platform::kMbIconWarning);
    EXPECT_FALSE(platform::FolderExists(VersionFolder(kSystem) + "_TEMP"));
  }
  // A check that passes on Retry goes on to write the files.
  FailingAccess once(2, 1);
  boxes_.Expect("Problem generating files", platform::kIdRetry);
  EXPECT_EQ(Generate(kSystem, nullptr, &once), VersionFolder(kSystem) + "_TEMP");
}

TEST_F(GeneratorPathsTest, AReadOnlyFolderOfTheUserPassesTheCheck) {
  MakeVersionFolder();
  // 0555 takes away every write bit. Afterwards the owner-write bit is expected back, so the check
  // gives write access to a folder the user owns.
  ASSERT_EQ(::chmod(VersionFolder(kSystem).c_str(), 0555), 0);
  EXPECT_EQ(Generate(kSystem), VersionFolder(kSystem) + "_TEMP");
  struct stat info {};
  ASSERT_EQ(::stat(VersionFolder(kSystem).c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(GeneratorPathsTest, ACancelBetweenUnitFilesRemovesTheWorkFolder) {
  RecordingWorker worker;
  // CancelRequested turns true once one step is made, but only while cancelling is allowed. So
  // exactly one unit file is written before the run stops.
  worker.cancelAtStep = 1;
  EXPECT_EQ(Generate(kSystem, &worker), "Thread_Canceled");
  EXPECT_EQ(worker.steps, 1) << "one unit file, then the cancel";
  EXPECT_EQ(worker.statuses.back(), "Canceling...");
  EXPECT_FALSE(worker.cancellable);
  EXPECT_FALSE(platform::FolderExists(VersionFolder(kSystem) + "_TEMP"));
}

TEST_F(GeneratorPathsTest, ASecondRunReusesTheVersionFolder) {
  MakeVersionFolder();
  const std::string version = VersionFolder(kSystem);
  // Gone.tavix stands for a file of an older generation, and Kept.txt for a file of any other
  // kind. After the run no .tavix file is left in the version folder while Kept.txt stays, and the
  // new files are in _TEMP.
  ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(version, "Gone.tavix"), "old"));
  ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(version, "Kept.txt"), "other"));
  EXPECT_EQ(Generate(kSystem), version + "_TEMP");
  const auto kept = ReadFolder(version);
  for (const auto& [name, bytes] : kept) EXPECT_EQ(name.find(".tavix"), std::string::npos) << name;
  EXPECT_EQ(kept.count("Kept.txt"), 1u);
  EXPECT_EQ(ReadFolder(version + "_TEMP").count("Host.tavix"), 1u);
}

}  // namespace
}  // namespace generatortest
