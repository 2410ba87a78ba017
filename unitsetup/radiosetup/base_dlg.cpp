// The radio setup dialog CBaseDlg (base_dlg.h): opening by mode, reading
// the radio and programming its changes over the rules and exchanges of
// unitsetup/radio/. Its controls are in base_dlg_template.cpp, its editing
// rules in base_dlg_editing.cpp, the factory test panel in
// base_dlg_factory.cpp.
#include "unitsetup/radiosetup/base_dlg.h"

#include <algorithm>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "platform/profile.h"
#include "ui/interaction.h"
#include "unitsetup/radiosetup/base_dlg_template.h"
#include "unitsetup/radio/radio_band.h"
#include "unitsetup/radio/radio_exchange.h"

namespace unitsetup {

namespace {

// Shown once on opening, in mode 0 outside factory mode.
constexpr const char* kOpeningWarning =
    "WARNING\nThese settings should ONLY be changed\nif you are setting up a new system!\n\nAny change to settings "
    "(other than Power)\nwill cause some/all of the radio system to\nreboot or be temporarily inaccessible!";
// Asked only before a disruptive plan; any answer but Yes closes the dialog without programming.
constexpr const char* kLastChance =
    "LAST CHANCE WARNING !\n\nThese changed settings will cause\nsome/all of the radio system to\nreboot or be "
    "temporarily inaccessible!\n\nAre you sure you want to ReProgram the Tavix Radio settings?";

// The progress box of an exchange, owned by the dialog's owner.
struct Busy {
  explicit Busy(ui::Dialog* owner) : box(owner) { box.Create(); }
  ~Busy() { box.DestroyWindow(); }
  radio::SetupProgress Progress() {
    return {[this](const std::string& c, const std::string& t, int n) { box.Start(c, t, n); },
            [this] { box.Step(); }};
  }
  dialogs::BusyDlg box;
};

}  // namespace

// Each spin's id is its edit's id + 1, as the wiring below assumes for voltages, times and rates.
CBaseDlg::CBaseDlg(ui::Dialog* parent) : ui::Dialog(BaseDlgTemplate(), parent, "CBaseDlg") {
  On(ui::EN_CHANGE, kBaseFrequencyId, [this] { OnFrequencyChange(); });
  On(ui::EN_KILLFOCUS, kBaseFrequencyId, [this] { OnFrequencyLeave(); });
  OnNotify(ui::UDN_DELTAPOS, kBaseChannelSpinId, [this](ui::Notify&) { OnChannelSpin(); });
  for (int id : {kBaseNarrowId, kBaseWideId}) On(ui::BN_CLICKED, id, [this] { OnSpacing(); });
  On(ui::BN_CLICKED, kBaseOffsetId, [this] { OnOffset(); });
  for (int id : {kBaseGoodId, kBaseWarnId, kBaseLowId, kBaseFailId, kBaseFireId}) {
    On(ui::EN_CHANGE, id, [this, id] { OnVoltageText(id); });
    On(ui::EN_KILLFOCUS, id, [this, id] { OnVoltageLeave(id); });
    // The voltage handler gets the spin's position, not the edit's text.
    OnNotify(ui::UDN_DELTAPOS, id + 1, [this, id](ui::Notify&) { OnVoltageSet(id, Spin(id + 1).GetPos()); });
  }
  for (int id : {kBaseIdleId, kBaseOutOnId}) {
    On(ui::EN_CHANGE, id, [this, id] { OnTimeText(id); });
    OnNotify(ui::UDN_DELTAPOS, id + 1, [this, id](ui::Notify&) { OnTimeSpin(id); });
  }
  for (int id : {kBaseRepOverId, kBaseRepUnderId, kBaseRepAfterId, kBaseDiOverId}) {
    On(ui::EN_CHANGE, id, [this, id] { OnRateText(id); });
    OnNotify(ui::UDN_DELTAPOS, id + 1, [this, id](ui::Notify&) { OnRateSpin(id); });
  }
  for (int i = 0; i < radio::kDoutPositions; ++i)
    On(ui::BN_CLICKED, kBaseFirstDoutId + i, [this] {
      // In mode 2, OK starts disabled (see FillControls), and any click on a Dout box enables it.
      if (setupMode == radio::kSetupOpenCircuit) Item(ui::IDOK).Enable(true);
    });
  // The power is checked both when focus leaves the list and when its drop-down closes.
  On(ui::EN_KILLFOCUS, kBasePowerId, [this] { OnPowerLeave(); });
  On(ui::CBN_CLOSEUP, kBasePowerId, [this] { OnPowerLeave(); });
  On(ui::BN_CLICKED, kBaseRadioUpId, [this] { OnRadioUp(false); });
  On(ui::BN_CLICKED, kBaseRadioTxId, [this] { OnRadioUp(true); });
  On(ui::BN_CLICKED, kBaseRadioRxId, [this] { OnRadioRx(); });
}

bool CBaseDlg::OnInitDialog() {
  devicelink::LogText("Dialog CBaseDlg");
  closing_ = lost_ = programmed_ = false;
  platform::Profile& profile = platform::AppProfile();
  // The profile holds the last values programmed, read before the radio is read: 434750000 Hz, 10
  // dBm and network 1 when none are stored. A stored network outside 1..3 becomes 1.
  read_.frequency = static_cast<uint32_t>(profile.GetInt("Radio", "Frequency", 434750000));
  read_.powerDbm = profile.GetInt("Radio", "dbm", 10);
  read_.netId = profile.GetInt("Radio", "NetID", 1);
  if (read_.netId < 1 || read_.netId > 3) read_.netId = 1;
  kind_.linkType = linkType;
  kind_.role = unitRole;
  kind_.base = unitRole == 1;
  kind_.twoByTwo = (unitVariant & devicelink::kVariant2x2) != 0;
  kind_.versionWord = versionWord;
  kind_.versionText = versionText;
  // Narrow spacing is selected until the radio's values are filled in.
  CheckRadio(kBaseNarrowId, 0);
  for (const char* n : {"1", "2", "3"}) Combo(kBaseNetIdId).AddString(n);
  for (const std::string& label : radio::RadioPowerLabels()) Combo(kBasePowerId).AddString(label);

  if (setupMode == radio::kSetupRadio) {
    // False means the dialog is already being cancelled, so nothing else is set up.
    if (!InitRadio()) return true;
  } else {
    // Modes 1 and 2 take their values from the opener, without any link traffic.
    read_.batt = thresholds;
    read_.ocTestMask = static_cast<int>(ocMask);
  }
  limits_ = radio::BatteryLimitTable(kind_.versionWord, kind_.base);
  features_ = radio::FeaturesOf(kind_, read_.factoryMode);
  SetCaption(radio::SetupCaption(setupMode, appearance, productIndex, read_.factoryMode));
  LayOut();

  if (setupMode == radio::kSetupRadio) {
    // Any nonzero result counts as not connected.
    if (devicelink::CommsCheckConnected() != 0) {
      ConnectionLost();
      return true;
    }
    devicelink::LinkResult r;
    {
      Busy busy(Parent());
      devicelink::LinkSession link;
      r = radio::LoadRadioSettings(link, kind_, read_, busy.Progress());
    }
    if (r != devicelink::LinkResult::Ok) {
      ConnectionLost();
      return true;
    }
    // A corrupt range reply may have shown factory firmware only now.
    features_ = radio::FeaturesOf(kind_, read_.factoryMode);
    if (read_.factoryMode) {
      SetCaption(radio::SetupCaption(setupMode, appearance, productIndex, true));
      LayOut();
    }
    // reported_ keeps the radio's values before the band limits below change read_; OnOK plans
    // against it.
    reported_ = read_;
    SetCaption(radio::ComplianceCaption(appearance, productIndex, radio::DefaultCompliance()));
    const radio::BandOutcome band = radio::ApplyBandLimits(read_, radio::DefaultCompliance());
    if (!band.warning.empty()) ui::MessageBox(band.warning, GetCaption(), platform::kMbOk | platform::kMbIconWarning, this);
    // The power list is trimmed from its end to band.powerItems entries, so an entry's index stays
    // its dBm value.
    while (Combo(kBasePowerId).GetCount() > band.powerItems)
      Combo(kBasePowerId).DeleteString(Combo(kBasePowerId).GetCount() - 1);
    SetItemText(kBaseBandId, band.bandText);
    Item(kBaseBandId).Show(band.bandTextShown);
    Item(kBasePowerId).Enable(band.powerList);
    for (int id : {kBaseFrequencyId, kBaseChannelSpinId, kBaseNarrowId, kBaseWideId, kBaseOffsetId})
      Item(id).Enable(band.frequencyControls);
    editFrequency_ = read_.editFrequency;
    // Offset is set when the edited frequency is an odd multiple of 6250 Hz.
    offset_ = (editFrequency_ / 6250) % 2 == 1;
  }
  FillControls();
  if (read_.factoryMode) {
    ShowFactoryPanel();
  } else if (setupMode == radio::kSetupRadio) {
    ui::MessageBox(kOpeningWarning, GetCaption(), platform::kMbOk | platform::kMbIconWarning, this);
  }
  return true;
}

bool CBaseDlg::InitRadio() {
  // Clears an abort that an earlier Cancel may have left set.
  devicelink::CommsAbortFlag().store(0);
  // reidentify is optional; when it is given and fails, the dialog closes with a queued Cancel.
  if (reidentify && !reidentify(kind_)) {
    Post([this] { EndDialog(ui::IDCANCEL); });
    return false;
  }
  bool factory = false;
  devicelink::LinkResult r;
  {
    devicelink::LinkSession link;
    r = radio::ProbeFactoryMode(link, kind_, factory);
  }
  if (r != devicelink::LinkResult::Ok) {
    ConnectionLost();
    return false;
  }
  read_.factoryMode = factory;
  return true;
}

// lost_ makes a later OK close without programming; the comms are released, and Cancel is queued
// rather than ended here.
void CBaseDlg::ConnectionLost() {
  lost_ = true;
  ui::MessageBox("Connection lost", GetCaption(), platform::kMbOk | platform::kMbIconWarning, this);
  devicelink::CommsRelease(true);
  Post([this] { EndDialog(ui::IDCANCEL); });
}

void CBaseDlg::LayOutColumn(int firstBox, int firstNumber, int group, const std::vector<radio::CheckBoxSlot>& boxes,
                            uint32_t mask, int positions) {
  // The shown boxes close up from the top, in the slots of the first ones.
  for (int p = 0; p < positions; ++p) {
    Item(firstBox + p).Show(false);
    Item(firstNumber + p).Show(false);
  }
  for (std::size_t slot = 0; slot < boxes.size(); ++slot) {
    const int p = boxes[slot].position;
    Item(firstBox + p).Move(original_.at(firstBox + static_cast<int>(slot)));
    Item(firstNumber + p).Move(original_.at(firstNumber + static_cast<int>(slot)));
    Item(firstBox + p).Show(true);
    Item(firstNumber + p).Show(!kind_.Dcp());
    Button(firstBox + p).SetText(boxes[slot].name);
    Button(firstBox + p).SetCheck((mask >> p) & 1);
    Item(firstBox + p).Enable(!boxes[slot].disabled);
  }
  ui::Rect frame = original_.at(group);
  // The group frame ends gap_ below the last slot used; with no boxes, it keeps its template size.
  if (!boxes.empty()) frame.bottom = original_.at(firstBox + static_cast<int>(boxes.size()) - 1).bottom + gap_;
  Item(group).Move(frame);
}

void CBaseDlg::LayOut() {
  // The template rectangles are captured once, so a second layout (factory mode) starts from the
  // same places. gap_ is a third of OK's height, and at least 4: a height of 25 gives 8.
  if (original_.empty()) {
    for (int id : ControlIds()) original_[id] = Item(id).GetRect();
    gap_ = std::max(4, original_.at(ui::IDOK).Height() / 3);
  }
  // The unit's own hidden positions apply only in mode 0; in the other modes the opener's masks
  // stand as given.
  const radio::IoMasks m = setupMode == radio::kSetupRadio ? radio::WithUnitHidden(masks, kind_) : masks;
  // The opener's NUL-separated names are used when given; otherwise the names are the defaults for
  // the kind.
  douts_ = radio::ColumnBoxes(doutNames.empty() ? radio::DefaultDoutNames(kind_) : radio::SplitNameList(doutNames),
                              m.hiddenDout, m.disabledDout, radio::kDoutPositions);
  dins_ = radio::ColumnBoxes(dinNames.empty() ? radio::DefaultDinNames(kind_) : radio::SplitNameList(dinNames),
                             m.hiddenDin, m.disabledDin, radio::kDinPositions);
  if (setupMode == radio::kSetupOpenCircuit) {
    // In mode 2, bits at hidden or disabled positions are dropped, so they come back cleared.
    ocMask &= radio::ChangeableMask(douts_);
    read_.ocTestMask = static_cast<int>(ocMask);
  }
  groups_ = radio::GroupsOf(setupMode, kind_, read_.factoryMode, !douts_.empty(), !dins_.empty());
  LayOutColumn(kBaseFirstDoutId, kBaseFirstDoutNumberId, kBaseOcGroupId, douts_,
               static_cast<uint32_t>(read_.ocTestMask), radio::kDoutPositions);
  LayOutColumn(kBaseFirstDinId, kBaseFirstDinNumberId, kBaseAsapGroupId, dins_,
               static_cast<uint32_t>(read_.diAsapMask), radio::kDinPositions);

  auto shown = [this](BaseGroup::Kind k) {
    switch (k) {
      case BaseGroup::kFrequency: return groups_.frequency;
      case BaseGroup::kThresholds: return groups_.thresholds;
      case BaseGroup::kFire: return groups_.fire;
      case BaseGroup::kCommCheck: return groups_.commCheck;
      case BaseGroup::kDinReporting: return groups_.dinReporting;
      case BaseGroup::kOpenCircuit: return groups_.openCircuit;
      case BaseGroup::kReportAsap: return groups_.reportAsap;
      case BaseGroup::kFactory: return groups_.factoryTests;
    }
    return false;
  };
  // Each column's shown groups move up together; the dialog takes the room
  // they need.
  const int top = original_.at(4700).top - gap_ / 2;
  int bottom[2] = {top, top};
  int right[2] = {0, 0};
  for (const BaseGroup& g : BaseGroups()) {
    if (!shown(g.kind)) {
      for (int id : g.ids) Item(id).Show(false);
      continue;
    }
    // The column boxes were placed above; everything else starts from the
    // template, so a second layout starts from the same places.
    const bool column = g.kind == BaseGroup::kOpenCircuit || g.kind == BaseGroup::kReportAsap;
    auto base = [&](int id) { return column ? Item(id).GetRect() : original_.at(id); };
    const ui::Rect frame = base(g.ids.front());
    const int cursor = bottom[g.column] == top ? top + gap_ / 2 : bottom[g.column] + gap_;
    const int shift = cursor - frame.top;
    int groupBottom = cursor;
    for (int id : g.ids) {
      ui::Rect r = base(id);
      r.Offset(0, shift);
      Item(id).Move(r);
      if (!column) Item(id).Show(true);
      // Within a column group, hidden boxes add nothing to the height or width; only the frame
      // (the first id) always counts.
      if (column && !Item(id).IsVisible() && id != g.ids.front()) continue;
      groupBottom = std::max(groupBottom, r.bottom);
      right[g.column] = std::max(right[g.column], r.right);
    }
    Item(g.ids.front()).Show(true);
    bottom[g.column] = groupBottom;
  }
  // The held controls stay hidden whatever their group did.
  for (int id : {4704, int{kBaseSafLevelId}, int{kBaseCommissioningId}, int{kBasePowerMwId}}) Item(id).Show(false);
  // The width is the rightmost control plus two gaps, and at least enough for both buttons with
  // four gaps. With buttons 50 wide, spacing 6 and a client width of 200 at gap_ 8, Cancel spans
  // 142-192 and OK spans 86-136.
  const int width = std::max(right[0], right[1]) + gap_ * 2;
  const int buttonsTop = std::max(bottom[0], bottom[1]) + gap_ * 2;
  const ui::Rect ok = original_.at(ui::IDOK), cancel = original_.at(ui::IDCANCEL);
  const int buttonWidth = ok.Width(), buttonHeight = ok.Height(), spacing = cancel.left - ok.right;
  const int minimumWidth = 2 * buttonWidth + spacing + gap_ * 4;
  const int clientWidth = std::max(width, minimumWidth);
  Item(ui::IDCANCEL).Move({clientWidth - gap_ * 2 - buttonWidth, buttonsTop, clientWidth - gap_ * 2, buttonsTop + buttonHeight});
  Item(ui::IDOK).Move({clientWidth - gap_ * 2 - 2 * buttonWidth - spacing, buttonsTop,
                       clientWidth - gap_ * 2 - buttonWidth - spacing, buttonsTop + buttonHeight});
  Resize(clientWidth, buttonsTop + buttonHeight + gap_ * 2);
}

void CBaseDlg::FillControls() {
  // filling_ stays true while the values below are written into the controls.
  filling_ = true;
  // Reported thresholds are brought within limits_ for display only; Wanted keeps the reported
  // ones if the user leaves them alone.
  const radio::ThresholdValues t =
      radio::CorrectThresholds({read_.batt.good, read_.batt.warn, read_.batt.low, read_.batt.fail}, limits_);
  const int values[4] = {t.good, t.warn, t.low, t.fail};
  for (int i = 0; i < 4; ++i) {
    // The four threshold edits are two ids apart, from Good to Fail, and each spin uses
    // 0..goodMax.
    const int edit = kBaseGoodId + 2 * i;
    Spin(edit + 1).SetRange(0, limits_.goodMax);
    Spin(edit + 1).SetPos(values[i]);
    SetItemText(edit, radio::VoltsText(values[i]));
  }
  // Read back from the spins, so Wanted can tell whether the user touched them.
  shownBatt_ = {Spin(kBaseGoodSpinId).GetPos(), Spin(kBaseWarnSpinId).GetPos(), Spin(kBaseLowSpinId).GetPos(),
                Spin(kBaseFailSpinId).GetPos()};
  // OK stays disabled in modes 1 and 2 until a change enables it.
  if (setupMode == radio::kSetupBattery) Item(ui::IDOK).Enable(false);
  if (setupMode == radio::kSetupOpenCircuit) Item(ui::IDOK).Enable(false);
  if (groups_.fire) {
    Spin(kBaseFireSpinId).SetRange(90, 155);
    Spin(kBaseFireSpinId).SetPos(read_.fireLevel);
    SetItemText(kBaseFireId, radio::VoltsText(read_.fireLevel));
    Spin(kBaseIdleSpinId).SetRange(0, radio::kWhenIdleSteps - 1);
    Spin(kBaseIdleSpinId).SetPos(read_.idleIndex);
    // The text comes from the index's table entry: idleIndex 9 is 150 s, shown as "2:30".
    SetItemText(kBaseIdleId, radio::TimeText(radio::WhenIdleTimes()[read_.idleIndex]));
    Spin(kBaseOutOnSpinId).SetRange(0, radio::kOutputOnSteps - 1);
    Spin(kBaseOutOnSpinId).SetPos(read_.outOnIndex);
    SetItemText(kBaseOutOnId, radio::TimeText(radio::OutputOnTimes()[read_.outOnIndex]));
    const std::pair<int, int> rates[4] = {{kBaseRepOverId, read_.repOver},
                                          {kBaseRepUnderId, read_.repUnder},
                                          {kBaseRepAfterId, read_.repAfter},
                                          {kBaseDiOverId, read_.diOver}};
    for (const auto& [id, value] : rates) {
      // Spin ranges: RepAfter 0-60, DiOver 0-30, and the two report rates 0-100.
      Spin(id + 1).SetRange(0, id == kBaseRepAfterId ? 60 : id == kBaseDiOverId ? 30 : 100);
      Spin(id + 1).SetPos(value);
      SetItemText(id, radio::RateText(value));
    }
  }
  if (setupMode == radio::kSetupRadio) {
    SetItemText(kBaseFrequencyId, radio::FrequencyText(editFrequency_));
    Button(kBaseOffsetId).SetCheck(offset_);
    UpdateFrequencySpin();
    // The power's dBm value is its list index; a power beyond the trimmed list leaves nothing
    // selected.
    Combo(kBasePowerId).SetCurSel(read_.powerDbm < Combo(kBasePowerId).GetCount() ? read_.powerDbm : -1);
    // Networks 1..3 are list entries 0..2.
    Combo(kBaseNetIdId).SetCurSel(read_.netId - 1);
    for (const radio::CheckBoxSlot& b : douts_) Button(kBaseFirstDoutId + b.position).SetCheck((read_.ocTestMask >> b.position) & 1);
    for (const radio::CheckBoxSlot& b : dins_) Button(kBaseFirstDinId + b.position).SetCheck((read_.diAsapMask >> b.position) & 1);
  }
  filling_ = false;
}

radio::RadioSettings CBaseDlg::Wanted() const {
  // Starting from read_ keeps the read value of every field without a control.
  radio::RadioSettings w = read_;
  w.editFrequency = editFrequency_;
  w.powerDbm = SelectedPower();
  // With no network selected, the read network stays.
  if (Combo(kBaseNetIdId).GetCurSel() >= 0) w.netId = Combo(kBaseNetIdId).GetCurSel() + 1;
  const radio::ThresholdValues t = SpinThresholds();
  w.batt = {t.good, t.warn, t.low, t.fail};
  // Thresholds the radio reported outside the controls' limits are shown
  // corrected; untouched, they stay as the radio has them rather than being
  // sent as corrected behind the user's back.
  if (setupMode == radio::kSetupRadio && w.batt == shownBatt_) w.batt = read_.batt;
  // The fire and timing values are read from their spins only when their group is shown.
  if (groups_.fire) {
    w.fireLevel = Spin(kBaseFireSpinId).GetPos();
    w.idleIndex = Spin(kBaseIdleSpinId).GetPos();
    w.outOnIndex = Spin(kBaseOutOnSpinId).GetPos();
    w.repOver = Spin(kBaseRepOverSpinId).GetPos();
    w.repUnder = Spin(kBaseRepUnderSpinId).GetPos();
    w.repAfter = Spin(kBaseRepAfterSpinId).GetPos();
    w.diOver = Spin(kBaseDiOverSpinId).GetPos();
  }
  uint32_t oc = 0, asap = 0;
  for (const radio::CheckBoxSlot& b : douts_) oc |= Button(kBaseFirstDoutId + b.position).GetCheck() ? 1u << b.position : 0;
  for (const radio::CheckBoxSlot& b : dins_) asap |= Button(kBaseFirstDinId + b.position).GetCheck() ? 1u << b.position : 0;
  // Positions the user cannot change keep the reported bits: reported 0b1010, boxes 0b0001 and
  // changeable 0b0011 give 0b1001.
  w.ocTestMask = static_cast<int>(radio::MaskFromBoxes(static_cast<uint32_t>(read_.ocTestMask), oc, radio::ChangeableMask(douts_)));
  w.diAsapMask = static_cast<int>(radio::MaskFromBoxes(static_cast<uint32_t>(read_.diAsapMask), asap, radio::ChangeableMask(dins_)));
  return w;
}

void CBaseDlg::OnOK() {
  const radio::RadioSettings wanted = Wanted();
  // Mode 1 hands the thresholds back through the public field, with no traffic.
  if (setupMode == radio::kSetupBattery) {
    thresholds = wanted.batt;
    EndDialog(ui::IDOK);
    return;
  }
  if (setupMode == radio::kSetupOpenCircuit) {
    // The opener's hidden and disabled positions come back cleared.
    ocMask = static_cast<uint32_t>(wanted.ocTestMask) & radio::ChangeableMask(douts_);
    EndDialog(ui::IDOK);
    return;
  }
  // With a lost link or factory firmware, nothing is programmed.
  if (lost_ || read_.factoryMode) {
    EndDialog(ui::IDCANCEL);
    return;
  }
  // Compared with what the radio reported, so a frequency moved into the
  // compliance and a power lowered to its limit are programmed too.
  const radio::ProgramPlan plan = radio::PlanProgramming(kind_, features_, reported_, wanted);
  if (!plan.any) {
    EndDialog(ui::IDOK);
    return;
  }
  if (plan.disruptive &&
      ui::MessageBox(kLastChance, GetCaption(), platform::kMbYesNoCancel | platform::kMbIconQuestion, this) !=
          ui::IDYES) {
    EndDialog(ui::IDCANCEL);
    return;
  }
  if (devicelink::CommsCheckConnected() != 0) {
    ConnectionLost();
    return;
  }
  radio::ProgramOutcome out;
  {
    Busy busy(Parent());
    // One step more for a disruptive plan.
    busy.box.Start("Updating", "Updating radio info", plan.steps + (plan.disruptive ? 1 : 0));
    devicelink::LinkSession link;
    // Set before the exchange, so it stays true even when the exchange fails.
    programmed_ = true;
    out = radio::ProgramRadioSettings(link, kind_, features_, reported_, wanted, busy.Progress());
  }
  // Any failed exchange is handled as a lost connection, and the profile is left unchanged.
  if (out.result != devicelink::LinkResult::Ok) {
    ConnectionLost();
    return;
  }
  // Only what the radio took seeds the next opening.
  platform::Profile& profile = platform::AppProfile();
  profile.WriteInt("Radio", "Frequency", static_cast<int>(wanted.editFrequency));
  profile.WriteInt("Radio", "dbm", wanted.powerDbm);
  profile.WriteInt("Radio", "NetID", wanted.netId);
  // The comms reconnect only when the outcome asks for it.
  if (out.reconnect) devicelink::CommsConnect();
  EndDialog(ui::IDOK);
}

void CBaseDlg::OnCancel() {
  // In mode 0, the abort flag stops any link wait in progress and the timer is stopped;
  // OpenRadioSetup clears the flag after the dialog ends.
  closing_ = true;
  if (setupMode == radio::kSetupRadio) {
    devicelink::CommsAbortFlag().store(1);
    if (timerId_ != 0) KillTimer(timerId_);
    timerId_ = 0;
  }
  EndDialog(ui::IDCANCEL);
}

// Fills the dialog from the current link's type, role, variant and product before it opens. The
// Dout names and hidden mask are taken only from a complete output list.
int OpenRadioSetup(ui::Dialog* parent, const devicelink::RadioOutputList& outputs,
                   std::function<bool(radio::RadioKind&)> reidentify) {
  CBaseDlg dlg(parent);
  dlg.linkType = devicelink::LinkLinkType();
  dlg.unitRole = devicelink::Index(devicelink::LinkUnitRole());
  dlg.unitVariant = devicelink::LinkUnitVariant();
  dlg.appearance = devicelink::Comms().appearance;
  dlg.productIndex = devicelink::Comms().unitProductIndex;
  if (outputs.complete) {
    dlg.doutNames = outputs.names;
    dlg.masks.hiddenDout = outputs.mask;
  }
  dlg.reidentify = std::move(reidentify);
  const int result = dlg.DoModal();
  // Cancel stopped any wait of the link; the main dialog goes on.
  devicelink::CommsAbortFlag().store(0);
  return result;
}

}  // namespace unitsetup
