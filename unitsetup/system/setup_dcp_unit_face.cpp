// The data-collection face of CSetupDCPDlg: the opening card check, the
// examination on the first idle moment and "&Update Cfg", over the unit
// logic of capture/; the dialog only shows what that logic reports.
#include <memory>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "dialogs/progress_box.h"
#include "platform/clock.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"
#include "unitsetup/capture/capture_write_prog_log.h"
#include "unitsetup/capture/dcp_unit_cards.h"
#include "unitsetup/capture/dcp_unit_config.h"
#include "unitsetup/system/setup_dcp_dlg.h"

namespace unitsetup {

// Runs the radio-unit side of the setup dialog. OpenUnitFace reads the plug-in card ESNs over a
// link session and has capture::DescribeDcpFace turn that check into the caption, row texts and
// button states. It builds a DcpUnitConfig only when both a system model and the connected unit's
// record exist. UnitView is how that config logic reports back: it drives one busy box for
// progress, shows notices, enables Update Cfg, appends to the programming log and records a lost
// link. ExamineOnce and OnUpdateCfg each run the config logic inside a scoped LinkSession and then
// call EndIfLost, so a link lost during either one releases comms and cancels the dialog.
class CSetupDCPDlg::UnitView final : public capture::DcpUnitView {
public:
  explicit UnitView(CSetupDCPDlg& dlg) : dlg_(dlg) {}

  // The busy box is made only on the first start; later starts reuse it. The caption and step
  // count are kept so that ProgressText can restart the box with new text.
  void ProgressStart(const std::string& caption, const std::string& text, int steps) override {
    if (!box_) {
      box_ = std::make_unique<dialogs::BusyDlg>(&dlg_);
      box_->Create();
      box_->ShowWindow(true);
    }
    caption_ = caption;
    steps_ = steps;
    box_->Start(caption, text, steps);
  }
  // Before any start, or after a close, text and step calls do nothing.
  void ProgressText(const std::string& text) override {
    if (box_) box_->Start(caption_, text, steps_);
  }
  void ProgressStep() override {
    if (box_) box_->Step();
  }
  // Destroying the box closes it, and the next ProgressStart makes a new one.
  void ProgressClose() override { box_.reset(); }
  // An empty caption falls back to "Corvane".
  void Notice(const std::string& text, const std::string& caption, unsigned style) override {
    ui::MessageBox(text, caption.empty() ? "Corvane" : caption, style, &dlg_);
  }
  void UpdateCfgEnabled(bool enabled) override { dlg_.Item(kSdUpdateCfg).Enable(enabled); }
  // Nothing is logged while no system model is current. The connected ESN is empty when the main
  // dialog gave no callback.
  void AppendProgLog(const std::string& comment) override {
    const sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
    if (!model) return;
    capture::AppendProgLog({model->systemFolder,
                            dlg_.opening_.connectedEsn ? dlg_.opening_.connectedEsn() : std::string(),
                            model->systemName, model->systemVersion, comment, platform::GetClock().Now(),
                            sysdef::Automation().mode});
  }
  // This only records the loss; EndIfLost acts on it once the session has ended.
  void LinkLost() override { lost = true; }

  bool lost = false;

private:
  CSetupDCPDlg& dlg_;
  std::unique_ptr<dialogs::BusyDlg> box_;
  std::string caption_;
  int steps_ = 0;
};

CSetupDCPDlg::CSetupDCPDlg(ui::Dialog* parent, SetupDcpOpening opening)
    : ui::Dialog(MakeTemplate(), parent, "CSetupDCPDlg"), opening_(std::move(opening)) {
  // All three buttons are wired whichever face is shown; OnUpdateCfg itself returns on the host
  // face.
  On(ui::BN_CLICKED, kSdWriteSystem, [this] { OnWriteCapture(); });
  On(ui::BN_CLICKED, kSdSaveSystem, [this] { OnReadCapture(); });
  On(ui::BN_CLICKED, kSdUpdateCfg, [this] { OnUpdateCfg(); });
}

CSetupDCPDlg::~CSetupDCPDlg() = default;

bool CSetupDCPDlg::OpenUnitFace() {
  sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
  // record_ stays null when there is no model or the ESN is not in it; then no DcpUnitConfig is
  // built below.
  record_ = capture::FindConnectedUnit(model, opening_.connectedEsn ? opening_.connectedEsn() : std::string());
  capture::CardCheck check;
  bool read = false;
  {
    // The braces end the session before its result is acted on.
    devicelink::LinkSession link;
    read = capture::ReadCardEsns(link, true, check);
  }
  // A failed card read counts as a lost unit. The cancel is posted, so EndDialog runs after
  // OpenUnitFace has returned.
  if (!read) {
    Box("Connection lost", "Corvane", platform::kMbOk | platform::kMbIconWarning);
    devicelink::CommsRelease(true);
    Post([this] { EndDialog(ui::IDCANCEL); });
    return false;
  }
  const capture::DcpFaceOpening face = capture::DescribeDcpFace(
      check, record_, opening_.unitNotInSystem, model && model->loadState != sysdef::kNothingLoaded);
  SetCaption(face.caption);
  if (face.tavixRadioGroup) SetItemText(kSdUnitGroup, "Tavix Radio Unit");
  // An empty type text keeps the template's type caption, while the ESN and status are always
  // overwritten.
  for (int slot = 0; slot < kCardSlots; ++slot) {
    const capture::CardRowText& row = face.cards.rows[static_cast<std::size_t>(slot)];
    if (!row.type.empty()) SetItemText(CardTypeId(slot), row.type);
    SetItemText(CardEsnId(slot), row.esn);
    SetItemText(CardStatusId(slot), row.status);
  }
  cardMismatches_ = face.cards.mismatches;
  Item(kSdUpdateCfg).Show(face.updateShown);
  Item(kSdUpdateCfg).Enable(face.updateEnabled);
  unitView_ = std::make_unique<UnitView>(*this);
  if (model && record_)
    unitConfig_ = std::make_unique<capture::DcpUnitConfig>(
        capture::DcpUnitTarget{model, record_, opening_.unitVersion}, *unitView_);
  // Without a config, the examination stays off even when the face asks for it.
  examinePending_ = face.examine && unitConfig_;
  // The examination waits for the first idle moment, so the user sees the
  // cards before the unit is read.
  if (examinePending_) Post([this] { ExamineOnce(); });
  return true;
}

void CSetupDCPDlg::ExamineOnce() {
  if (!examinePending_ || !unitConfig_) return;
  // The flag is cleared before the session, so a second posted call returns at once.
  examinePending_ = false;
  {
    devicelink::LinkSession link;
    unitConfig_->ExamineOnOpening(link, cardMismatches_);
  }
  EndIfLost();
}

void CSetupDCPDlg::OnUpdateCfg() {
  // Does nothing on the host face, or when no config was built for the unit.
  if (hostFace_ || !unitConfig_) return;
  {
    devicelink::LinkSession link;
    unitConfig_->UpdateCfg(link);
  }
  EndIfLost();
}

void CSetupDCPDlg::EndIfLost() {
  if (!unitView_ || !unitView_->lost) return;
  devicelink::CommsRelease(true);
  EndDialog(ui::IDCANCEL);
}

}  // namespace unitsetup
