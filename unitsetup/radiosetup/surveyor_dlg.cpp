// "Setup Tavix Surveyor" (surveyor_dlg.h), over the surveyor exchange and
// the band and editing rules of unitsetup/radio/.
#include "unitsetup/radiosetup/surveyor_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "ui/interaction.h"
#include "unitsetup/radio/radio_band.h"
#include "unitsetup/radio/radio_editing.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

// The template is in dialog units. The frequency edit starts at "402.000" and the range label
// shows the full 402.000 - 470.000 MHz text until the read fills both in.
ui::DialogTemplate SurveyorTemplate() {
  ui::DialogTemplate t{kSurveyorDlgId, "Setup Tavix Surveyor", 8, 236, 112, {}};
  t.controls = {
      Ctl(4440, ControlKind::Static, "Operating Frequency:", 7, 10, 80, 10),
      Ctl(kSurveyorFrequencyId, ControlKind::Edit, "402.000", 90, 8, 58, 13),
      Ctl(kSurveyorSpinId, ControlKind::Spin, "", 148, 8, 11, 13),
      Ctl(kSurveyorRangeId, ControlKind::Static, "402.000 - 470.000 MHz", 90, 24, 110, 10),
      Ctl(kSurveyorNarrowId, ControlKind::Radio, "&12.5 kHz Channels", 7, 38, 90, 11, ui::kGroup),
      Ctl(kSurveyorWideId, ControlKind::Radio, "&25 kHz Channels", 7, 51, 90, 11),
      Ctl(kSurveyorOffsetId, ControlKind::CheckBox, "6.25 kHz offset", 110, 38, 90, 11),
      Ctl(4441, ControlKind::Static, "Output Power:", 7, 70, 80, 10),
      Ctl(kSurveyorPowerId, ControlKind::Combo, "", 90, 68, 50, 13),
      Ctl(4442, ControlKind::Static, "mW", 144, 70, 20, 10),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 128, 92, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 181, 92, 50, 14),
  };
  return t;
}

}  // namespace

// Both a click and a double-click on either spacing radio re-range the spin, so a fast double
// click on a radio still takes effect.
SurveyorDlg::SurveyorDlg(ui::Dialog* parent) : ui::Dialog(SurveyorTemplate(), parent, "SurveyorDlg") {
  OnNotify(ui::UDN_DELTAPOS, kSurveyorSpinId, [this](ui::Notify& n) { OnSpin(n); });
  for (int id : {kSurveyorNarrowId, kSurveyorWideId}) {
    On(ui::BN_CLICKED, id, [this] { OnSpacingChange(); });
    On(ui::BN_DOUBLECLICKED, id, [this] { OnSpacingChange(); });
  }
  On(ui::BN_CLICKED, kSurveyorOffsetId, [this] { OnOffsetToggle(); });
  On(ui::EN_CHANGE, kSurveyorFrequencyId, [this] { OnFrequencyEdit(); });
  On(ui::EN_KILLFOCUS, kSurveyorPowerId, [this] { OnPowerKillFocus(); });
}

// Builds the channel grid from the band read from the unit and the current offset. The spacing
// comes from the radio group: index 1, counted from the narrow radio, is the 25 kHz one.
radio::ChannelPlan SurveyorDlg::Plan() const {
  radio::ChannelPlan p;
  p.rangeMin = read_.rangeMin;
  p.rangeMax = read_.rangeMax;
  p.wide = GetCheckedRadio(kSurveyorNarrowId) == 1;
  p.offset = read_.offset;
  return p;
}

void SurveyorDlg::UpdateSpin() {
  const radio::ChannelPlan p = Plan();
  // The upper bound is LastChannel() - 1, so the spin never reaches LastChannel() itself; OnSpin
  // clamps to the same range.
  Spin(kSurveyorSpinId).SetRange(p.FirstChannel(), p.LastChannel() - 1);
  Spin(kSurveyorSpinId).SetPos(p.ChannelOf(frequency_));
}

void SurveyorDlg::ShowFrequency() {
  // loading_ stays set while the text is written, so OnFrequencyEdit ignores the EN_CHANGE this
  // raises instead of re-parsing the shown value.
  loading_ = true;
  SetItemText(kSurveyorFrequencyId, radio::FrequencyText(frequency_));
  loading_ = false;
}

bool SurveyorDlg::OnInitDialog() {
  devicelink::LogText("Dialog SurveyorDlg");
  devicelink::CommsAbortFlag().store(0);
  CheckRadio(kSurveyorNarrowId, 0);
  const radio::ComplianceSlot& limits = radio::DefaultCompliance();
  // Every power label goes in now; once the unit reports how many it supports, the surplus at the
  // end is deleted below.
  for (int i = 0; i < radio::kPowerSteps; ++i) Combo(kSurveyorPowerId).AddString(radio::RadioPowerLabels()[i]);
  // Ranges the spin from the defaults before anything is read, so it holds a position even if the
  // read fails.
  UpdateSpin();
  if (devicelink::CommsCheckConnected() != 0) {
    linkFailed_ = true;
    devicelink::CommsRelease(true);
    // Ending is posted because the dialog cannot close from inside its own initialisation; the
    // window opens and then closes with Cancel.
    Post([this] { EndDialog(ui::IDCANCEL); });
    return true;
  }
  {
    // The busy window and the link session live only in this block, so the session has ended
    // before the results are shown.
    dialogs::BusyDlg busy(Parent());
    busy.Create();
    radio::SetupProgress progress{[&busy](const std::string& c, const std::string& t, int n) { busy.Start(c, t, n); },
                                  [&busy] { busy.Step(); }};
    devicelink::LinkSession link;
    // Any result other than Ok marks the link failed. The fields are still filled from whatever
    // read_ holds, and the loss is reported at the end.
    linkFailed_ = radio::LoadSurveyorSettings(link, limits, read_, progress) != devicelink::LinkResult::Ok;
    busy.DestroyWindow();
  }
  SetCaption("Setup Tavix Surveyor - " + limits.schemeName + " compliance");
  while (Combo(kSurveyorPowerId).GetCount() > read_.powerItems)
    Combo(kSurveyorPowerId).DeleteString(Combo(kSurveyorPowerId).GetCount() - 1);
  frequency_ = read_.frequency;
  SetItemText(kSurveyorRangeId, read_.bandText);
  Button(kSurveyorOffsetId).SetCheck(read_.offset);
  ShowFrequency();
  UpdateSpin();
  // A stored power past the trimmed list leaves no selection rather than pointing at a missing
  // label.
  Combo(kSurveyorPowerId).SetCurSel(read_.power < Combo(kSurveyorPowerId).GetCount() ? read_.power : -1);
  // A unit that does not allow setting the frequency gets a read-only view: the editing controls
  // are disabled and the band text is hidden.
  if (!read_.freqSettable) {
    for (int id : {kSurveyorFrequencyId, kSurveyorSpinId, kSurveyorPowerId, kSurveyorOffsetId, kSurveyorNarrowId,
                   kSurveyorWideId})
      Item(id).Enable(false);
    Item(kSurveyorRangeId).Show(false);
  }
  if (linkFailed_) ConnectionLost();
  return true;
}

void SurveyorDlg::OnSpin(ui::Notify&) {
  const radio::ChannelPlan p = Plan();
  // The up-down control has moved when it tells: its position is the new
  // channel, the change already in it.
  const int position = Spin(kSurveyorSpinId).GetPos();
  // Example: with FirstChannel() 0 and LastChannel() 100, a position of 100 becomes 99 and a
  // position of -1 becomes 0.
  const int clamped = position < p.FirstChannel() ? p.FirstChannel()
                      : position > p.LastChannel() - 1 ? p.LastChannel() - 1 : position;
  frequency_ = radio::SetChannel(p, clamped).frequency;
  ShowFrequency();
}

void SurveyorDlg::OnSpacingChange() {
  // Until the unit has given a frequency, there is nothing to re-place on the new grid.
  if (read_.frequencyRead != 0) UpdateSpin();
}

void SurveyorDlg::OnOffsetToggle() {
  read_.offset = !read_.offset;
  // The frequency is in hertz, so the offset moves it by 6.25 kHz: 402000000 becomes 402006250
  // when the box is ticked and goes back when it is cleared.
  frequency_ = read_.offset ? frequency_ + 6250 : frequency_ - 6250;
  ShowFrequency();
}

void SurveyorDlg::OnFrequencyEdit() {
  if (loading_) return;
  const auto typed = radio::ParseSurveyorFrequency(GetItemText(kSurveyorFrequencyId));
  // Text that does not parse is left in the edit, and frequency_ keeps its last value.
  if (!typed) return;
  frequency_ = *typed;
  // A value outside the band is still kept for OK, where it is Refused, but the spin is not moved
  // to it.
  if (frequency_ >= read_.rangeMin && frequency_ <= read_.rangeMax) UpdateSpin();
}

void SurveyorDlg::OnPowerKillFocus() {
  const int selected = Combo(kSurveyorPowerId).GetCurSel();
  // Rewrites the combo's text with the selected label, replacing anything typed into it.
  if (selected >= 0) SetItemText(kSurveyorPowerId, radio::RadioPowerLabels()[selected]);
}

void SurveyorDlg::ConnectionLost() {
  ui::MessageBox("Connection lost", "Setup Tavix Surveyor", platform::kMbOk | platform::kMbIconWarning, this);
  devicelink::CommsRelease(true);
}

void SurveyorDlg::OnOK() {
  const int selected = Combo(kSurveyorPowerId).GetCurSel();
  // With nothing selected, the unit's own power is kept.
  const int power = selected >= 0 ? selected : read_.power;
  // Nothing is sent when the link has already failed or when the values match what was read.
  if (!linkFailed_ && radio::SurveyorChanged(read_, frequency_, power)) {
    // Set first so that an unconnected link counts as a failure and reaches ConnectionLost.
    linkFailed_ = true;
    if (devicelink::CommsCheckConnected() == 0) {
      dialogs::BusyDlg busy(Parent());
      busy.Create();
      radio::SetupProgress progress{
          [&busy](const std::string& c, const std::string& t, int n) { busy.Start(c, t, n); },
          [&busy] { busy.Step(); }};
      devicelink::LinkSession link;
      const devicelink::LinkResult r =
          radio::ProgramSurveyor(link, radio::DefaultCompliance(), read_, frequency_, power, progress);
      busy.DestroyWindow();
      // Refused keeps the dialog open after the warning, so the user can correct the value.
      if (r == devicelink::LinkResult::Refused) {
        // A frequency typed outside the band: nothing was sent.
        linkFailed_ = false;
        ui::MessageBox("The frequency or power lies outside the " + radio::DefaultCompliance().schemeName +
                           " compliance.",
                       "Setup Tavix Surveyor", platform::kMbOk | platform::kMbIconWarning, this);
        return;
      }
      linkFailed_ = r != devicelink::LinkResult::Ok;
    }
    if (linkFailed_) ConnectionLost();
  } else if (linkFailed_) {
    ConnectionLost();
  }
  // The dialog closes with OK after any attempt, a failed one included, once the loss has been
  // reported.
  EndDialog(ui::IDOK);
}

int OpenSurveyorSetup(ui::Dialog* parent) {
  SurveyorDlg dlg(parent);
  return dlg.DoModal();
}

}  // namespace unitsetup
