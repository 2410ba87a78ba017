/*
 * A mutex-guarded CallLog gathers one text line per call, and recorders for the system-file,
 * import, route-page and settings seams write to it. The same log also holds the answer fields
 * those recorders return, so a test sets an answer on the log before triggering the call.
 * InstallRecorders puts one recorder of each kind on a window, all sharing one log. A test then
 * reads the calls back whole with Calls or filtered by prefix with Of.
 */
#pragma once
// Stand-ins for the features behind the configuration tool's seams (system
// files, import, route planning, settings dialogs) that record every call,
// in order, in one log the test keeps; calls may come from a job's worker.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"

namespace editortest {

// One instance is shared through shared_ptr by every recorder installed on a window. Calls are
// kept in the order Add was entered under the lock.
class CallLog {
public:
  void Add(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  // This returns a copy made under the lock, so the caller can read it while worker threads keep
  // adding.
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The calls that begin with `prefix`.
  std::vector<std::string> Of(const std::string& prefix) const {
    std::vector<std::string> found;
    // Filtering runs on the copy from Calls, so the lock is not held during the loop.
    for (const std::string& call : Calls()) {
      // rfind with position 0 only matches at the start, which makes this a starts-with test. An
      // empty prefix matches every call, and "elgal" matches both "elgal cards 5" and "elgal
      // Name".
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
  // This empties the log so that later checks see only calls made after this point.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

  // Answers the stand-ins give.
  std::string exportResult;
  // These answers are returned as they are by the recorders. The defaults are 0, plus an empty
  // export result.
  int importResult = 0;
  int minRouteCycle = 0;

private:
  // The mutex is mutable so that the const methods Calls and Of can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class RecordingSystemFiles final : public ioconfig::SystemFiles {
public:
  explicit RecordingSystemFiles(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  // The test's exportResult is returned, so an export yields an empty CString unless the test sets
  // one.
  CString ExportSystemFiles(const CString& name) override {
    log_->Add("export " + name.str());
    return CString(log_->exportResult);
  }
  // This always answers with an empty CString.
  CString GenerateSystemFiles(const CString& name) override {
    log_->Add("generate " + name.str());
    return CString();
  }
  void WriteManifest(const CString& bus, int limit) override { log_->Add("manifest " + bus.str() + " " + std::to_string(limit)); }

private:
  std::shared_ptr<CallLog> log_;
};

class RecordingSystemImport final : public ioconfig::SystemImport {
public:
  explicit RecordingSystemImport(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  // The two arguments are joined with "|". For example, path "a" and text "b" log "import a|b".
  int ImportSystem(const CString& path, const CString& text) override {
    log_->Add("import " + path.str() + "|" + text.str());
    return log_->importResult;
  }
  // Folder, name and stamp are logged joined with "|", and an empty CString is returned.
  CString EnsureTvzBackup(const CString& folder, const CString& name, const CString& stamp) override {
    log_->Add("backup " + folder.str() + "|" + name.str() + "|" + stamp.str());
    return CString();
  }
  void ExportElgalConfigText(const CString& name) override { log_->Add("elgal " + name.str()); }

private:
  std::shared_ptr<CallLog> log_;
};

class RecordingRoutePage final : public ioconfig::RoutePage {
public:
  explicit RecordingRoutePage(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  // RefreshRouteTab, ShowRouteCycleStatus, FillOptimiseCombo and RequestTreeRebuild log nothing,
  // so Of never finds them.
  void RefreshRouteTab(bool) override {}
  // This always reports 0 after logging the id.
  int OptimiseRoute(int id) override {
    log_->Add("optimise " + std::to_string(id));
    return 0;
  }
  void ShowRouteCycleStatus() override {}
  void RefreshRouteChildList() override { log_->Add("route children"); }
  void FillOptimiseCombo() override {}
  void FillCycleCombo() override { log_->Add("cycle combo"); }
  // The answer comes from the log's minRouteCycle, which is 0 unless the test sets it.
  int MinRouteCycle(int id) override {
    log_->Add("min cycle " + std::to_string(id));
    return log_->minRouteCycle;
  }
  int LoadRouteGroupTable(int id) override {
    log_->Add("group table " + std::to_string(id));
    return 0;
  }
  // The third argument is ignored and left out of the log line.
  void ExportRouteFile(const CString& name, const CString& folder, const CString&) override {
    log_->Add("route file " + name.str() + "|" + folder.str());
  }
  void RequestTreeRebuild() override {}

private:
  std::shared_ptr<CallLog> log_;
};

class RecordingSettings final : public ioconfig::SettingsDialogs {
public:
  explicit RecordingSettings(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  // The database handles are ignored. The dialog is logged and always reported as accepted.
  bool EditRadioCompliance(int id, sqlite3*, sqlite3*) override {
    log_->Add("radio compliance " + std::to_string(id));
    return true;
  }
  bool EditUnitSetup(int id, sqlite3*, sqlite3*, sqlite3*) override {
    log_->Add("unit setup " + std::to_string(id));
    return true;
  }
  // This logs the same "elgal cards <id>" text as RecordingMapping::ConfigElgalCards, so the log
  // alone cannot tell the two apart. The return value is the test's elgalCardsChanged.
  bool EditElgalCards(int id, sqlite3*, sqlite3*) override {
    log_->Add("elgal cards " + std::to_string(id));
    return elgalCardsChanged;
  }
  bool elgalCardsChanged = false;

private:
  std::shared_ptr<CallLog> log_;
};

// Installs the recording stand-ins on a window.
inline void InstallRecorders(ioconfig::IoConfigDlg& dlg, const std::shared_ptr<CallLog>& log) {
  // Nothing is returned, unlike InstallCommandRecorders: these recorders take their answers from
  // the log itself.
  dlg.SetSystemFiles(std::make_unique<RecordingSystemFiles>(log));
  dlg.SetSystemImport(std::make_unique<RecordingSystemImport>(log));
  dlg.SetRoutePage(std::make_unique<RecordingRoutePage>(log));
  dlg.SetSettingsDialogs(std::make_unique<RecordingSettings>(log));
}

}  // namespace editortest
