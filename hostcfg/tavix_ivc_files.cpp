// The designer's "&Save" and "&Load": map files through the paths the file
// dialog returns, the passes of MapFileLoader and the compatibility alert.
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "dialogs/compatability_dlg.h"
#include "hostcfg/logic/designer/map_file.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "platform/files.h"
#include "ui/interaction.h"

namespace hostcfg {

namespace {

// Root label for a tree built from or applied from a file.
constexpr const char* kLoadedRoot = "Tavix System (Loaded view)";

ui::FileRequest MapFileRequest(bool save, const std::string& proposed) {
  ui::FileRequest request;
  request.save = save;
  request.caption = save ? "Save mapping file" : "Load mapping file";
  // The proposed path is cut to its first 255 characters.
  request.initialPath = proposed.size() > 255 ? proposed.substr(0, 255) : proposed;
  request.filter = "Text file (*.txt)|*.txt";
  return request;
}

// The name the boxes show: the file's own name, not its folder.
std::string ShownName(const std::string& path) {
  // Only '/' separates folders: "maps/a.txt" gives "a.txt", and a path without a slash is returned
  // whole.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithTxt(const std::string& path) {
  // Only the file name is checked for a dot, so "maps.v2/plant" becomes "maps.v2/plant.txt" while
  // "plant.map" stays as it is.
  const std::string name = ShownName(path);
  return name.find('.') == std::string::npos ? path + ".txt" : path;
}

void LogAll(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) devicelink::LogText(line);
}

}  // namespace

// A cancelled dialog or empty path does nothing. A failed write warns with a write error if the
// file exists and an open error otherwise. fileName_ changes only after a successful write.
void TavixIVCDlg::Save() {
  std::string path;
  if (!ui::ChooseFile(MapFileRequest(true, fileName_), &path) || path.empty()) return;
  path = WithTxt(path);
  const std::string text = designer_->Mode().playback ? WritePlaybackFile(designer_->Playback())
                                                      : WriteMapFile(designer_->Mode(), names_, System());
  if (!platform::WriteFileAtomic(path, text)) {
    Warn(platform::FileExists(path) ? WriteErrorText(ShownName(path)) : OpenErrorText(ShownName(path)));
    return;
  }
  fileName_ = path;
  SetItemText(kIvcFilename, ShownName(fileName_));
}

void TavixIVCDlg::Load() {
  std::string path;
  if (!ui::ChooseFile(MapFileRequest(false, fileName_), &path) || path.empty()) return;
  devicelink::LogText("[[Loading system map file " + path + "]]");
  std::string content;
  if (!platform::ReadWholeFile(path, content)) {
    Warn(OpenErrorText(ShownName(path)));
    return;
  }
  std::vector<std::string> lines = SplitFileLines(content);
  if (designer_->Mode().playback) {
    LoadPlayback(path, std::move(lines));
    return;
  }
  const std::string shown = ShownName(path);
  MapFileLoader loader(*designer_, lines);
  // Refreshes the lists however the passes end.
  struct Finally {
    TavixIVCDlg& d;
    ~Finally() { d.RefreshAll(); }
  } refresh{*this};

  // Returns true only for Done. NotMapFile also puts back the old name, which may have been
  // replaced by "Loading...".
  auto report = [&](LoadOutcome outcome) {
    if (outcome == LoadOutcome::NotMapFile) {
      SetItemText(kIvcFilename, ShownName(fileName_));
      Warn(NotMapFileText(shown, designer_->Mode().shortName));
    }
    else if (outcome == LoadOutcome::ReadError) Warn(ReadErrorText(shown));
    else if (outcome == LoadOutcome::Unusable) Warn(kUnusableMapText);
    return outcome == LoadOutcome::Done;
  };

  sysdef::SystemTree* held = System();
  // With no usable held system (offline, none held, or no networks) the tree is built from the
  // file; otherwise the file is first compared against the captured system.
  bool build = devicelink::WorkOffline() || !held || held->NetworkCount() == 0;
  bool firstPass = true;
  if (!build) {
    SetItemText(kIvcFilename, "Loading...");
    if (!report(loader.Compare(names_, true))) return;
    // Tells Build later that the compare pass already ran.
    firstPass = false;
    devicelink::LogText(loader.CompatLogLine(capturedMapped_));
    if (loader.NeedsAlert(capturedMapped_)) {
      loader.CollectCapturedOnly();
      devicelink::CommsAbortFlag().store(0);
      dialogs::CCompatabilityDlg alert(this);
      alert.capturedOnly = loader.capturedOnly;
      alert.capturedMapped = loader.capturedMapped;
      alert.fileOnly = loader.fileOnly;
      alert.fileMapped = loader.fileMapped;
      alert.warning = loader.AlertText();
      alert.offerLoadComplete = devicelink::Comms().advancedMode;
      const int answer = alert.DoModal();
      // "Load complete" switches to building from the file; any answer other than OK restores the
      // name and abandons the load.
      if (answer == dialogs::kCompatLoadCompleteResult) build = true;
      else if (answer != ui::IDOK) {
        SetItemText(kIvcFilename, ShownName(fileName_));
        return;
      }
    }
    // The live-base fix-up runs only when a live-base ESN was read at opening.
    if (!liveBase_.empty()) {
      loader.log.clear();
      loader.FixUpLiveBase(liveBase_);
      LogAll(loader.log);
    }
    capturedMapped_ = loader.l;
  }
  if (build) {
    SetItemText(kIvcFilename, "Loading...");
    // The old engine is dropped before building. A null tree with the outcome still Done is
    // reported as unusable, and the engine takes ownership of a built tree.
    DropEngine();
    LoadOutcome outcome = LoadOutcome::Done;
    loader.log.clear();
    std::unique_ptr<sysdef::SystemTree> tree = loader.Build(names_, firstPass, liveBase_, outcome);
    LogAll(loader.log);
    if (!tree) {
      report(outcome == LoadOutcome::Done ? LoadOutcome::Unusable : outcome);
      return;
    }
    NewEngine(tree.release());
    InsertTree(kLoadedRoot);
  } else {
    // Applies the file onto the held system instead of replacing it.
    if (!report(loader.Apply(names_, false))) return;
    InsertTree(kLoadedRoot);
  }
  // Reached only after success, so a failed load keeps the previous file name.
  fileName_ = path;
  SetItemText(kIvcFilename, shown);
}

void TavixIVCDlg::LoadPlayback(const std::string& path, std::vector<std::string> lines) {
  // Needs an engine. Any outcome other than NotMapFile or ReadError records the file, and the
  // lists refresh in every case.
  if (!engine_) return;
  MapFileLoader loader(*designer_, std::move(lines));
  const LoadOutcome outcome = loader.LoadPlayback(designer_->Playback());
  if (outcome == LoadOutcome::NotMapFile) Warn(NotMapFileText(ShownName(path), "Playback"));
  else if (outcome == LoadOutcome::ReadError) Warn(ReadErrorText(ShownName(path)));
  else {
    fileName_ = path;
    SetItemText(kIvcFilename, ShownName(path));
  }
  RefreshAll();
}

}  // namespace hostcfg
