#pragma once
// "Host Configurations" (template 155): the field-bus settings of a
// system's host in the working copy, and on a two-wire system its two-wire
// settings. The caller sets the members of the first group, runs it
// modally and reads `modified` afterwards. The rules are HostConfigModel's
// and TwoWireSettings'; this class wires them to the controls.
#include <memory>
#include <string>
#include <vector>

#include "ioconfig/settings/host_config_model.h"
#include "ioconfig/settings/two_wire_settings.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

class HostConfigDlg : public ui::Dialog {
public:
  explicit HostConfigDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set before DoModal.
  int systemTypeId = 1;
  sqlite3* user = nullptr;
  sqlite3* catalogue = nullptr;
  int systemId = 0;
  std::string busType;

  // After it closed: OK wrote the settings.
  bool modified = false;

  // A list of more than 10,000 entries is still being filled.
  bool Filling() const { return !fills_.empty(); }

protected:
  bool OnInitDialog() override;
  void OnCancel() override;

private:
  struct PendingFill {
    int listId;
    RangeListFill fill;
    bool chosen = false;  // the user picked an entry meanwhile: the fill leaves the choice alone
  };

  void ApplyState(const HostConfigState& state);
  void PlaceButtons(int width);
  void OpenTwoWire();
  void ContinueFill();
  void StopFill();
  void OnSettingChanged(int listId);
  void OnSave();
  void OnStaggerChanged();
  void OnRestoreDefaults();
  HostConfigEntries Entries() const;
  std::map<int, int> TwoWireSelections() const;

  std::unique_ptr<HostConfigModel> model_;
  std::unique_ptr<TwoWireSettings> twoWire_;
  StaggerTracker stagger_;
  std::vector<PendingFill> fills_;
  std::vector<int> listIds_;
};

// Runs the dialog for a system and bus; true when OK wrote the settings.
bool RunHostConfiguration(const HostConfigRequest& request, ui::Dialog* parent = nullptr);

}  // namespace ioconfig
