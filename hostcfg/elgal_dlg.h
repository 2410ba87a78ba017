#pragma once
// "Configure Elgal Cards" (dialog 429, no parent): the eight card slots of
// the Elgal controller the connected device serves, in a tree; reading and
// programming them, the card file, and the mapping designer in its Elgal
// form. The rules are hostcfg/logic/'s ElgalConfig.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/dialect.h"
#include "hostcfg/logic/elgal/elgal_config.h"
#include "ui/dialog.h"

namespace dialogs {
class BusyDlg;
}

namespace hostcfg {

enum ElgalDlgIds : int {
  kElgalDlgId = 429,
  kElgalEnable = 3302,
  kElgalFileName = 3344,
  kElgalNew = 3346,
  kElgalLoad = 3345,
  kElgalSave = 3347,
  kElgalRead = 3349,
  kElgalProgram = 3184,
  kElgalTree = 3288,
  kElgalShowAll = 3304,
  kElgalMapping = 3001,
  kElgalVerify = 3348,
  kElgalChangeType = 3305,
  kElgalDelete = 3008,
};

// What the opener in app/ knows of the connected device and the program.
struct ElgalOpening {
  devicelink::DeviceType linkType = devicelink::DeviceType::Kestrum;
  devicelink::DeviceType deviceType = devicelink::DeviceType::Kestrum;
  // The host restart after the unlock, in the dialog's progress box.
  std::function<bool(dialogs::BusyDlg*)> restart;
  // For the mapping designer.
  std::vector<int> hostCardCodes;
  std::string unitVersion;
};

class ElgalTreeAdapter;

class ElgalDlg : public ui::Dialog {
public:
  explicit ElgalDlg(ElgalOpening opening);
  ~ElgalDlg() override;
  static ui::DialogTemplate MakeTemplate();

  ElgalConfig& Config() { return *config_; }
  int TimerId() const { return timerId_; }
  // The record of a tree item (null for none).
  const ElgalTreeRecord* RecordOf(ui::TreeItem item) const;

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  bool OnCommand(int id, int code) override;
  void OnTimer(int id) override;
  void OnDestroy() override;

private:
  void Read();
  void Program();
  void New();
  void Load();
  void Save();
  void Mapping();
  void UpdateControls();
  void Warn(const std::string& text);
  bool Ask(const std::string& text);
  void OnTreeClick(ui::Notify& n, bool doubleClick);
  void MenuCommand(int command);
  void EditPoint(const ElgalMenuTarget& target);

  ElgalOpening opening_;
  std::unique_ptr<ElgalTreeAdapter> tree_;
  std::unique_ptr<ElgalConfig> config_;
  std::string fileText_;
  std::string lastFile_;
  ui::TreeItem menuItem_ = ui::kNoItem;
  int timerId_ = 0;
  bool ended_ = false;
};

}  // namespace hostcfg
