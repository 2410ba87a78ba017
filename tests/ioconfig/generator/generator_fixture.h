#pragma once
// A private copy of the standard user database with the export systems
// shaped (tests/support/userdb/export_systems.h), the program folder pointed
// at it, and the generator run on its connections with scripted boxes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ioconfig/generator/system_files.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/userdb/export_systems.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace generatortest {

// Points CORVANE_HOME at a folder while it lives.
class HomeScope {
public:
  explicit HomeScope(const std::string& folder);
  ~HomeScope();
  HomeScope(const HomeScope&) = delete;
  HomeScope& operator=(const HomeScope&) = delete;

private:
  std::string previous_;
  bool had_ = false;
};

// Records what the generator reports; asks to cancel once `cancelAtStep`
// progress steps have been made (-1: never). Boxes go through the hook.
class RecordingWorker final : public ioconfig::GeneratorWorker {
public:
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void Step() override { ++steps; }
  void SetCancellable(bool on) override { cancellable = on; }
  bool CancelRequested() override { return cancellable && cancelAtStep >= 0 && steps >= cancelAtStep; }

  std::vector<std::string> statuses;
  int steps = 0;
  int cancelAtStep = -1;
  bool cancellable = false;
};

// The shaped database, made once per test program and copied for each test.
class GeneratorTest : public ::testing::Test {
protected:
  GeneratorTest();

  ioconfig::GeneratorSetup SetupFor(ioconfig::GeneratorWorker* worker = nullptr,
                                 ioconfig::VersionFolderAccess* access = nullptr);
  CString Generate(const CString& systemName, ioconfig::GeneratorWorker* worker = nullptr,
                   ioconfig::VersionFolderAccess* access = nullptr);
  std::string SystemsFolder() const;
  std::string VersionFolder(const std::string& systemName) const;
  std::string Stamp(const std::string& systemName);
  // name -> bytes of every plain file of a folder.
  static std::map<std::string, std::string> ReadFolder(const std::string& folder);

  testsupport::UserDbFixture db_;
  HomeScope home_;
  testsupport::ScriptedMessageBoxes boxes_;
};

}  // namespace generatortest
