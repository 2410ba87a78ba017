#pragma once
// The interface mapping dialog (dialog 438): the two mapping tables a
// two-wire host keeps for the parallel interface, MODBUS or the IVC bus,
// read from the host, edited from the controller's or the RTU's side, kept
// in mapping files and programmed back. The caller describes the interface
// and owns the tables and point names; the rules are hostcfg/logic/'s.
#include <memory>
#include <string>
#include <vector>

#include "hostcfg/fieldbus_context.h"
#include "hostcfg/logic/fieldbus/interface_map_view.h"
#include "hostcfg/logic/fieldbus/interface_mapping.h"
#include "ui/dialog.h"

namespace hostcfg {

enum Parallel2WireIds : int {
  kP2wDlgId = 438,
  kP2wRead = 3349,
  kP2wProgram = 3184,
  kP2wHostGroup = 3350,
  kP2wLoad = 3449,
  kP2wSave = 3460,
  kP2wFilename = 3461,
  kP2wTabs = 4049,
  kP2wFrame = 3489,
  kP2wPoint = 3429,
  kP2wPointLabel = 3430,
  kP2wName = 3462,
  kP2wNameLabel = 3463,
  kP2wActivated = 3482,
  kP2wActivatedLabel = 3483,
  kP2wFreeMulti = 4628,
  kP2wFreeSingle = 4640,
  kP2wFreeLabel = 3485,
  kP2wListGroup = 3486,
  kP2wMap = 3321,
  kP2wUnmap = 3481,
  kP2wOneToOne = 4642,
  kP2wClear = 3447,
  kP2wOnlyPresent = 3662,
  kP2wChangeView = 3508,
  kP2wMuxChannel = 4020,
  kP2wMuxLabel = 4021,
  kP2wRtu = 3440,
  kP2wRtuLabel = 3443,
  kP2wRtuGroup = 3444,
  kP2wChannel1 = 3441,
  kP2wChannel2 = 3442,
  kP2wChannel1Label = 3445,
  kP2wChannel2Label = 3446,
  kP2wChannel1Mux = 4763,
  kP2wChannel2Mux = 4764,
  kP2wVariantLabel = 3488,
  kP2wRadio64 = 3889,
  kP2wRadioPro = 3900,
};

// 0 controller viewpoint, 1 RTU viewpoint: one setting for the whole run.
int& InterfaceViewState();

class Parallel2WireDlg : public ui::Dialog {
public:
  // `iface` and `directions` belong to the caller and outlive the dialog;
  // the tables and names change in place.
  Parallel2WireDlg(ui::Dialog* parent, InterfaceDescriptor& iface, MappingDirections& directions,
                   FieldbusContext context);
  ~Parallel2WireDlg() override;
  static ui::DialogTemplate MakeTemplate();

  bool firstDirectionIsInput = false;  // the parallel interface's words are the controller's

  int Direction() const { return dir_; }
  int Point() const { return view_ ? view_->Point() : 0; }
  const std::string& FileName() const { return fileName_; }
  // Whether the last read failed, for the whole run.
  static bool& LastReadFailed();

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(int id) override;

private:
  // Directions, texts and lists (parallel_2wire_dlg.cpp).
  void BindDirection(int d);
  void RefreshTexts();
  void RefreshAll();
  void RefreshLists(int selectFree = -1, int selectActivated = -1);
  void RefreshButtons();
  void RefreshRtu();
  void FillPointLists();
  void ShowPointSelection();
  void ReadTypedPoint();
  std::vector<int> SelectedFree() const;
  int FreeListId() const { return dir_ == 0 ? kP2wFreeMulti : kP2wFreeSingle; }
  void Map();
  void OneToOne();
  void Unmap();
  void OnChannelChosen(int channel);
  void OnNameLeft();
  void Warn(const std::string& text);

  // Host, files and variants (parallel_2wire_actions.cpp).
  void Read();
  void Program();
  void Save();
  void Load();
  void ClearSettings();
  // false when the user kept the old variant.
  bool SwitchVariant(int variant, bool checkCount);
  void SetOnlyPresent(bool on);
  void Close(int result);
  int DirectionsWorked() const;

  InterfaceDescriptor& iface_;
  MappingDirections& d_;
  FieldbusContext context_;
  std::unique_ptr<InterfaceMapView> view_;
  std::unique_ptr<RtuPresenceSource> presence_;
  int dir_ = 0;
  int rtu_ = 0;
  int rtuMux_ = 1;
  bool mux_ = false;
  bool connected_ = false;
  bool busy_ = false;
  bool refreshing_ = false;
  int timerId_ = 0;
  std::string fileName_;
};

}  // namespace hostcfg
