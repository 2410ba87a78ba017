#pragma once
// The host I/O mapping designer (dialog 449): which Tavix DIs and DOs of the
// system captured in the connected host drive or follow which points of the
// controller wired to the host, or in playback which mapped inputs the 48
// playback slots replay. The rules live in MappingDesigner and the map files
// in MapFileLoader (hostcfg/logic/); the host exchanges are the v1 monitor
// engine's. This class wires them to the controls.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostcfg/logic/designer/elgal_map.h"
#include "hostcfg/logic/designer/mapping_designer.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "ui/dialog.h"

namespace hostcfg {

enum TavixIvcIds : int {
  kIvcDlgId = 449,
  kIvcRead = 3349,
  kIvcProgram = 3184,
  kIvcLoad = 3927,
  kIvcSave = 3926,
  kIvcFilename = 3944,
  kIvcTabs = 4049,
  kIvcPoint = 3969,
  kIvcPointLabel = 3970,
  kIvcSpin = 4643,
  kIvcMuxChannel = 4020,
  kIvcMuxChannelLabel = 4021,
  kIvcName = 4002,
  kIvcNameLabel = 4003,
  kIvcActivated = 3984,
  kIvcActivatedLabel = 3482,
  kIvcActivatedCount = 3483,
  kIvcFreeMulti = 4628,
  kIvcFreeSingle = 4640,
  kIvcFreeLabel = 3485,
  kIvcFreeCount = 3484,
  kIvcAttach = 3321,
  kIvcDetach = 3481,
  kIvcOneToOne = 4642,
  kIvcClearSettings = 3940,
  kIvcChangeView = 3508,
  kIvcTree = 3964,
  kIvcElgalTree = 3288,
  kIvcPointGroup = 4147,
  kIvcVerify = 3348,
  kIvcUpdateMap = 3209,
  kIvcDontDelete = 3327,
  kIvcSetupOutputs = 3844,
  kIvcSetupInputs = 3846,
  kIvcRadio64 = 3889,
  kIvcRadioPro = 3900,
  kIvcGroupRadios = 3860,
  kIvcGroupElgal = 4644,
  kIvcField4645 = 4645,
  // Tree menu commands.
  kIvcMenuEdit = 32432,
  kIvcMenuClear = 32433,
};

constexpr int kAutoProgramTimerId = 50;
constexpr int kAutoProgramTimerStep = 53;
constexpr int kAutoProgramDelayMs = 250;

extern const char* const kInstallParallelCardsText;
extern const char* const kNoSystemDefinitionText;
extern const char* const kPlaybackNeedsInputsText;

// 0 list view, 2 tree view: one setting for every designer of the run.
int& MappingViewState();

class TavixIVCDlg : public ui::Dialog, private monitor::ControllerLayout {
public:
  explicit TavixIVCDlg(ui::Dialog* parent = nullptr);
  ~TavixIVCDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // Handed in by the opener before DoModal.
  bool smallModbus = false;
  const ElgalMapContext* elgal = nullptr;
  std::vector<int> hostCardCodes;  // the connected host's card codes
  int autoActionState = 0;         // 9: an automatic v1 restore
  std::string unitVersion;         // the connected host's firmware version text

  // What the dialog shows, for tests that look behind the controls.
  MappingDesigner* Designer() const { return designer_.get(); }
  sysdef::SystemTree* System() const { return engine_ ? engine_->Tree() : nullptr; }
  int TimerId() const { return timerId_; }
  const std::string& FileName() const { return fileName_; }
  const std::string& LiveBase() const { return liveBase_; }
  int FirstPage() const { return firstPage_; }

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(int id) override;
  void OnDestroy() override;
  // The width stays; a taller window gives its height to the lists and the
  // tree, and the bottom buttons keep their distance from the edge.
  void OnSize(int width, int height) override;

private:
  // Opening and the engine (tavix_ivc_dlg.cpp).
  bool ReadHost(bool opening);
  void NewEngine(sysdef::SystemTree* tree);
  void DropEngine();
  void InsertTree(const std::string& rootText);
  bool SetUpTabs();
  void ReadLiveBaseEsn();
  void Close(int result);
  void Program();

  // Page, point, lists and buttons (tavix_ivc_lists.cpp).
  void OnTab(int index);
  void OnPointChanged();
  void OnSpin(int delta);
  void OnElgalPoint();
  void RefreshLabels();
  void RefreshAll();
  void RefreshLists();
  void RefreshButtons();
  ui::ListBoxCtrl FreeList() const;
  int FreeListId() const;
  std::vector<int> SelectedFree() const;
  void Attach();
  void Detach();
  void OneToOne();
  void ClearSettings();
  void ShowPoint();  // the combo and spin follow the designer's point
  void RenewItems(const std::vector<sysdef::TreeIoEntry*>& changed);
  void ShowView();

  // Tree view and the edit dialog (tavix_ivc_tree.cpp).
  void OnTreeRightClick(ui::Notify& n);
  void ClearCardAsked(sysdef::CardNode& card, sysdef::UnitNode& unit);
  void ClearIoAsked(sysdef::TreeIoEntry& io, sysdef::CardNode& card, sysdef::UnitNode& unit);
  void EditIo(sysdef::TreeIoEntry& io, sysdef::CardNode& card, sysdef::UnitNode& unit);
  void CopyElgalTree();

  // Map files (tavix_ivc_files.cpp).
  void Save();
  void Load();
  void LoadPlayback(const std::string& path, std::vector<std::string> lines);
  void Warn(const std::string& text);

  // monitor::ControllerLayout, for the engine in Elgal mode.
  int SlotPosition(int slot) const override;
  int SlotKind(int slot) const override;
  void MarkPointUsed(const sysdef::TreeIoEntry& entry, int mappingValue) override;

  std::unique_ptr<MappingDesigner> designer_;
  std::unique_ptr<monitor::SystemMonitorEngine> engine_;
  std::unique_ptr<monitor::MonitorTreeView> treeView_;
  std::unique_ptr<monitor::MonitorProgress> progress_;
  PointNames names_;
  std::string fileName_;
  std::string liveBase_;
  int capturedMapped_ = 0;  // the I/Os the held system maps
  int firstPage_ = 0;
  int lastPage_ = 2;
  int timerId_ = 0;
  bool connected_ = false;
  bool refreshing_ = false;
  int openHeight_ = 0;
  std::vector<std::pair<int, ui::Rect>> opened_;  // the laid-out controls as they opened
};

}  // namespace hostcfg
