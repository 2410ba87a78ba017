// The rules of the port setting dialog (elgal_port_rules.h).
#include "hostcfg/logic/elgal/elgal_port_rules.h"

#include <cstdlib>

namespace hostcfg {

const std::array<ElgalNetworkChoice, kElgalNetworkChoices>& ElgalNetworkChoices() {
  static const std::array<ElgalNetworkChoice, kElgalNetworkChoices> kChoices = {{
      {3361, "Local", sysdef::kElgalLocal, 1, 1, {32, 16, 16}},
      {3362, "Radio", sysdef::kElgalRadio, 2, 255, {32, 16, 16}},
      {3363, "2-wire #1", sysdef::kElgalTwoWire1, 0, 127, {2, 2, 0}},
      {3364, "2-wire #2", sysdef::kElgalTwoWire2, 0, 127, {2, 2, 0}},
      {3365, "2-wire #3", sysdef::kElgalTwoWire3, 0, 127, {2, 2, 0}},
      {3444, "Sentek", sysdef::kElgalSensor, 1, 147, {0, 0, 0}},
  }};
  return kChoices;
}

ElgalPortEditor::ElgalPortEditor(int hiddenMask, const Point& point, sysdef::ElgalPortLinkList* list)
    : hiddenMask_(hiddenMask), point_(point), list_(list) {
  const auto& nets = ElgalNetworkChoices();
  network_ = kElgalLocalChoice;
  // Choices are searched from the last down to 1, so when none has the point's kind the network
  // stays at choice 0, Local.
  for (int n = kElgalSensorChoice; n >= 1; --n)
    if (nets[static_cast<std::size_t>(n)].kind == point_.kind) {
      network_ = n;
      break;
    }
  // An unset point arrives as 0:0 with port 0 + 1.
  const bool unset = (point_.kind == 0 && point_.unit == 0 && point_.port <= 1) || !NetworkVisible(network_);
  // Besides a point holding 0:0 with port 0 or 1, a point whose matched network is hidden counts
  // as unset, and so does one matched to the last choice, because NetworkVisible never accepts it.
  if (unset) {
    network_ = -1;
    // The first offered network is preselected; it stays -1 when the mask hides all five that can
    // be offered.
    for (int n = 0; n < kElgalNetworkChoices; ++n)
      if (NetworkVisible(n)) {
        network_ = n;
        break;
      }
    // No network has kind -1, so OK always stores what the user chose.
    point_.kind = -1;
    point_.unit = 0;
    point_.port = 1;
  }
  selectedUnit_ = point_.unit;
  // port_ counts from 0 while the setting counts from 1, so a stored port 3 selects button 2.
  port_ = point_.port - 1;
  ChooseNetwork(network_);
  changed_ = false;
}

bool ElgalPortEditor::NetworkVisible(int choice) const {
  // Bit n of the mask hides choice n, so a mask of 6 hides choices 1 and 2. The range test stops
  // below kElgalSensorChoice, so the last choice is never offered whatever the mask holds.
  return choice >= 0 && choice < kElgalSensorChoice && (hiddenMask_ & (1 << choice)) == 0;
}

std::vector<std::string> ElgalPortEditor::UnitEntries() const {
  std::vector<std::string> entries;
  if (network_ < 0) return entries;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  // The entries are unit numbers as text, low to high: Local gives only "1", and a two-wire
  // network gives "0" to "127".
  for (int u = n.lowUnit; u <= n.highUnit; ++u) entries.push_back(std::to_string(u));
  return entries;
}

bool ElgalPortEditor::UnitInRange() const {
  if (network_ < 0) return false;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  return selectedUnit_ >= n.lowUnit && selectedUnit_ <= n.highUnit;
}

int ElgalPortEditor::UnitEntry() const {
  if (!UnitInRange()) return -1;
  // The entry is the unit's offset from the network's low unit, so radio unit 10 is entry 8.
  return selectedUnit_ - ElgalNetworkChoices()[static_cast<std::size_t>(network_)].lowUnit;
}

void ElgalPortEditor::ChooseNetwork(int choice) {
  if (choice < 0 || choice >= kElgalNetworkChoices) return;
  network_ = choice;
  // Local has the single unit 1, so choosing it overrides whatever unit was selected before.
  if (network_ == kElgalLocalChoice) selectedUnit_ = 1;
  RefreshPorts();
}

void ElgalPortEditor::ChooseUnitEntry(int entry) {
  // Local's unit is fixed, so its list ignores choices.
  if (network_ < 0 || network_ == kElgalLocalChoice) return;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  // A negative entry leaves no unit (-1), which Ok answers with NoUnit.
  selectedUnit_ = entry < 0 ? -1 : entry + n.lowUnit;
  RefreshPorts();
}

void ElgalPortEditor::TypeUnit(const std::string& text) {
  // Only the first three characters count: "1234" reads as 123 and "12a" is ignored. A number
  // outside the network's range clears the unit instead.
  const std::string digits = text.substr(0, 3);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return;
  const int unit = std::atoi(digits.c_str());
  if (network_ < 0) return;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  ChooseUnitEntry(unit >= n.lowUnit && unit <= n.highUnit ? unit - n.lowUnit : -1);
}

void ElgalPortEditor::RefreshPorts() {
  if (network_ < 0) return;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  // Groups 0, 1 and 2 pick the output, input or analog count, and any other group shows no
  // buttons. Two-wire networks give analog points 0 ports.
  portCount_ = point_.group >= 0 && point_.group < 3 ? n.ports[static_cast<std::size_t>(point_.group)] : 0;
  // The stored port stays selected only while network and unit still match the setting and the
  // port fits the count. Any other choice starts with no port selected.
  if (n.kind == point_.kind && selectedUnit_ == point_.unit && point_.port - 1 < portCount_) port_ = point_.port - 1;
  else port_ = -1;
}

bool ElgalPortEditor::PortEnabled(int port) const {
  if (port < 0 || port >= portCount_ || network_ < 0) return false;
  const ElgalNetworkChoice& n = ElgalNetworkChoices()[static_cast<std::size_t>(network_)];
  // On Local the unit is taken as 1, whatever selectedUnit_ holds.
  const int unit = network_ == kElgalLocalChoice ? 1 : selectedUnit_;
  // The point's own port stays selectable.
  if (n.kind == point_.kind && unit == point_.unit && port == point_.port - 1) return true;
  // Without a list every shown port is free. With one, a port already linked under this kind and
  // unit is disabled.
  return !list_ || list_->FindByPort(n.kind, unit, port) == nullptr;
}

void ElgalPortEditor::ChoosePort(int port) {
  if (PortEnabled(port)) port_ = port;
}

const char* ElgalPortEditor::OkMessage(OkAnswer answer) {
  switch (answer) {
    case OkAnswer::NoNetwork: return "You must select a valid Network";
    case OkAnswer::NoUnit: return "You must select a valid Unit";
    case OkAnswer::NoPort: return "You must select a valid Port";
    default: return "";
  }
}

ElgalPortEditor::OkAnswer ElgalPortEditor::Ok() {
  if (network_ < 0) return OkAnswer::NoNetwork;
  if (!UnitInRange()) return OkAnswer::NoUnit;
  if (port_ < 0 || port_ >= portCount_) return OkAnswer::NoPort;
  const int kind = ElgalNetworkChoices()[static_cast<std::size_t>(network_)].kind;
  // Choosing exactly the stored network, unit and port is accepted without marking a change or
  // touching the list.
  if (kind == point_.kind && selectedUnit_ == point_.unit && port_ + 1 == point_.port) return OkAnswer::Ok;
  changed_ = true;
  if (list_) {
    // The old link is looked up by the stored setting, with its port turned back to 0-based, and
    // removed before the new one is added.
    list_->RemoveLink(list_->FindByPort(point_.kind, point_.unit, point_.port - 1));
    point_.kind = kind;
    point_.unit = selectedUnit_;
    point_.port = port_ + 1;
    // The link keeps the port 0-based while the setting keeps it from 1. When AddLink gives no
    // link, only the setting changes.
    if (sysdef::ElgalPortLink* link = list_->AddLink()) {
      link->network = static_cast<std::uint8_t>(kind);
      link->unit = static_cast<std::uint8_t>(selectedUnit_);
      link->port = static_cast<std::uint8_t>(port_);
      link->slot = static_cast<std::uint8_t>(point_.slot);
      link->subUnit = static_cast<std::uint8_t>(point_.subUnit);
      link->point = static_cast<std::uint8_t>(point_.index);
    }
  } else {
    // Without a list, OK changes only the setting.
    point_.kind = kind;
    point_.unit = selectedUnit_;
    point_.port = port_ + 1;
  }
  return OkAnswer::Ok;
}

}  // namespace hostcfg
