/*
 * Builds and shows the About box. BuildAboutTexts turns the identification facts and the connected
 * unit's info into plain strings and touches no window. OnInitDialog gathers those facts from the
 * link, including the host's uptime from a "show status" reply on newer v3 hosts. It then fills
 * texts_ and closes the gaps left by a missing date, mux or status line by moving the lower lines
 * up and shrinking the window. The constructor binds most lines to texts_ fields, so texts_ must
 * be complete before OnInitDialog returns. Clicking the icon toggles the comms debug console.
 */
#include "app/about_dlg.h"

#include <cstdlib>

#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/unit/product_table.h"
#include "devicelink/unit/unit_version.h"
#include "resources/icons/icons.h"

namespace app {

using ui::ControlKind;
using ui::Ctl;

namespace {

// The minutes a host has been up, from "show status"; -1 when it does not say.
int ReadAliveMinutes() {
  // A session opened only for this one command and its reply.
  devicelink::LinkSession link;
  // A failed send gives -1, the same value as a host whose reply never mentions "alive ".
  if (link.Send("show status", devicelink::SendFlag::Echo | devicelink::SendFlag::Playback) !=
      devicelink::LinkResult::Ok)
    return -1;
  std::string line;
  // Reads reply lines of up to 104 characters until ReadLine stops returning Ok; the first line
  // that contains "alive " ends the search.
  while (link.ReadLine(line, 104, 3500) == devicelink::LinkResult::Ok) {
    const auto at = line.find("alive ");
    // Parses the number just past the six characters of "alive ", so "up, alive 125 mins" gives
    // 125; with no digits there, atoi gives 0.
    if (at != std::string::npos) return std::atoi(line.c_str() + at + 6);
  }
  return -1;
}

}  // namespace

// Works only from its arguments, so the box's text rules can be checked without a window or a
// link.
AboutTexts BuildAboutTexts(const AboutFacts& f, const ConnectedUnitInfo& info, const std::string& hostStatus) {
  AboutTexts t;
  t.version = std::string(kProgramVersion) + "  " + kBuildLabel;
  // An unidentified unit leaves date, ESN, mux and status empty with hasDate and hasMux false, so
  // OnInitDialog collapses the date, mux and status lines.
  if (!f.identified) {
    t.unit = "(Unit version unavailable: it is not connected)";
    return t;
  }
  const devicelink::ProductRow& product = devicelink::ProductAt(f.productIndex);
  // An appearance of 1 picks the product's second name; any other value picks the first.
  t.unit = std::string(product.name[f.appearance == 1 ? 1 : 0]) + " version = " + info.unitVersion;
  if (!info.unitExtraText.empty()) t.unit += " " + info.unitExtraText;
  if (!info.unitDateText.empty()) {
    t.date = info.unitDateText;
    // The search starts at index 1, past a leading '('. Text after the first ')' moves to the end
    // of the unit line: "(A) x" leaves date "(A)" and appends " x" to the unit text.
    const auto close = t.date.find(')', 1);
    if (close != std::string::npos) {
      t.unit += t.date.substr(close + 1);
      t.date = t.date.substr(0, close + 1);
    }
    t.hasDate = true;
  }
  // Only Host v1 and two-wire host links report plug-in cards, e.g. cards {788, 12} append ".
  // Cards=788,12".
  const bool host = f.linkType == devicelink::DeviceType::HostV1 || f.linkType == devicelink::DeviceType::TwoWireHost;
  if (host) {
    if (!info.unitCards.empty()) {
      t.unit += ".  Cards=";
      for (std::size_t i = 0; i < info.unitCards.size(); ++i)
        t.unit += std::to_string(info.unitCards[i]) + (i + 1 < info.unitCards.size() ? "," : "");
    } else {
      t.unit += ".  No Cards";
    }
  }
  t.esn = "ESN=" + info.unitEsn;
  // The uptime is shown only when ReadAliveMinutes ran and found a value.
  if (f.aliveMinutes >= 0) t.esn += "    (Alive for " + std::to_string(f.aliveMinutes) + " mins)";
  // The mux line appears only for a mux-capable unit on a host link; otherwise hasMux stays false
  // and the line is closed up.
  if (f.muxCapable && host) {
    t.mux = !info.muxEsn.empty() ? "837 Mux version " + info.muxVersion + ", ESN=" + info.muxEsn
                                 : "No 837 Mux detected";
    t.hasMux = true;
  }
  t.status = hostStatus;
  // A newline in the host status means it needs the tall status control's second line.
  t.statusTwoLines = hostStatus.find('\n') != std::string::npos;
  return t;
}

ui::DialogTemplate AboutDlg::MakeTemplate() {
  ui::DialogTemplate t{kAboutDlgId, "About Corvane", 8, 222, 106, {}};
  auto& c = t.controls;
  c.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 185, 5, 32, 14));
  c.push_back(Ctl(kAboutIconId, ControlKind::Picture, "", 11, 17, 20, 20));
  c.push_back(Ctl(kAboutVersionId, ControlKind::Static, "", 40, 10, 140, 8));
  c.push_back(Ctl(-1, ControlKind::Static, "Configuration toolset for Tavix systems", 40, 25, 170, 8));
  c.push_back(Ctl(kAboutRightId, ControlKind::Static, "", 115, 10, 64, 8, ui::kHidden | ui::kRight));
  c.push_back(Ctl(kAboutUnitId, ControlKind::Static, "", 40, 40, 180, 8));
  c.push_back(Ctl(kAboutDateId, ControlKind::Static, "", 40, 50, 180, 8));
  c.push_back(Ctl(kAboutEsnId, ControlKind::Static, "", 40, 65, 180, 8));
  c.push_back(Ctl(kAboutMuxId, ControlKind::Static, "", 40, 80, 180, 8));
  // The status control is 18 high against 8 for the other lines, leaving room for a two-line
  // status.
  c.push_back(Ctl(kAboutStatusId, ControlKind::Static, "", 40, 95, 180, 18));
  return t;
}

// The status line is not bound; OnInitDialog sets it directly. rightText_ is bound but never
// filled.
AboutDlg::AboutDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CAboutDlg") {
  BindText(kAboutUnitId, &texts_.unit);
  BindText(kAboutEsnId, &texts_.esn);
  BindText(kAboutMuxId, &texts_.mux);
  BindText(kAboutVersionId, &texts_.version);
  BindText(kAboutRightId, &rightText_);
  BindText(kAboutDateId, &texts_.date);
}

bool AboutDlg::OnInitDialog() {
  Picture(kAboutIconId).SetImage(ui::Image(resources::ProgramIconPng(32)));
  // Clears any earlier abort request before this dialog talks to the unit.
  devicelink::CommsAbortFlag().store(0);
  // Both gaps are measured from the template layout before anything moves: the date line's height,
  // and the distance from the mux line's top to the status line's top.
  const int dateHeight = Item(kAboutDateId).GetRect().Height();
  const int muxGap = Item(kAboutStatusId).GetRect().top - Item(kAboutMuxId).GetRect().top;
  // Each shift starts out as if its line were missing; a present line sets its shift to 0 below.
  int dateShift = dateHeight, muxShift = muxGap, statusShift = muxGap;

  AboutFacts facts;
  // Facts are filled only when a unit is connected and IdentifyConnectedDevice returns 0;
  // otherwise the defaults of AboutFacts stand.
  if (devicelink::CommsIsConnected() && IdentifyConnectedDevice() == 0) {
    facts.identified = true;
    facts.productIndex = devicelink::Comms().unitProductIndex;
    facts.appearance = devicelink::Comms().appearance;
    facts.linkType = devicelink::LinkLinkType();
    facts.muxCapable = Identity().muxCapable;
    // Uptime is asked for only from a Host v3 whose firmware is v2.16 or later; everything else
    // keeps -1.
    if (devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3 &&
        devicelink::VersionAtLeast(UnitInfo().unitVersion, "v2.16"))
      facts.aliveMinutes = ReadAliveMinutes();
  }
  texts_ = BuildAboutTexts(facts, UnitInfo(), facts.identified ? Identity().hostSystemStatus : std::string());
  if (texts_.hasDate) dateShift = 0;
  if (texts_.hasMux) muxShift = 0;
  // An empty status keeps the full gap, a one-line status needs none, and a two-line status gives
  // a negative shift that enlarges the window by the date line's height.
  if (!texts_.status.empty()) statusShift = texts_.statusTwoLines ? -dateHeight : 0;

  // A positive dy moves the control up.
  auto moveUp = [this](int id, int dy) {
    ui::Control c = Item(id);
    ui::Rect r = c.GetRect();
    r.Offset(0, -dy);
    c.Move(r);
  };
  // ESN and mux move up by the date gap only; the status line below moves by the date and mux gaps
  // together.
  if (dateShift != 0) {
    moveUp(kAboutEsnId, dateShift);
    moveUp(kAboutMuxId, dateShift);
  }
  const int lower = muxShift + dateShift;
  if (lower != 0) moveUp(kAboutStatusId, lower);
  // Example with a date height of 8 and a mux gap of 15: a date, no mux and a two-line status give
  // a status move of 15 and total = -8 + 15 = 7, so the window shrinks by 7.
  const int total = statusShift + lower;
  if (total != 0) {
    const ui::Rect client = GetClientRect();
    Resize(client.Width(), client.Height() - total);
  }
  SetItemText(kAboutStatusId, texts_.status);  // the bound texts follow when this returns
  return true;
}

bool AboutDlg::OnCommand(int id, int code) {
  // The icon click passes whether the comms port is open to the debug console toggle. Every
  // command, the click included, then reaches the base handler, so OK still closes the box.
  if (id == kAboutIconId && code == ui::STN_CLICKED) devicelink::ToggleDebugConsole(devicelink::CommsPortIsOpen());
  return Dialog::OnCommand(id, code);
}

}  // namespace app
