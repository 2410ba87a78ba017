#pragma once
// The rules of the port setting dialog: which networks it offers, the
// units and ports of each for a point of a given group, which ports are
// taken by other points of the same group, and what OK stores. The dialog
// shows this state and passes the user's choices in.
#include <array>
#include <string>
#include <vector>

#include "sysdef/model/elgal_links.h"

namespace hostcfg {

struct ElgalNetworkChoice {
  int control;
  const char* caption;
  int kind;  // the port kind it stands for
  int lowUnit, highUnit;
  std::array<int, 3> ports;  // for an output, input and analog point
};
inline constexpr int kElgalNetworkChoices = 6;
const std::array<ElgalNetworkChoice, kElgalNetworkChoices>& ElgalNetworkChoices();
inline constexpr int kElgalLocalChoice = 0;
inline constexpr int kElgalSensorChoice = 5;

class ElgalPortEditor {
public:
  // The point: its card slot, sub-unit, index and group; the group's list;
  // its setting with the port from 1 (all 0: unset).
  struct Point {
    int slot = 0, subUnit = 0, index = 0, group = 0;
    int kind = 0, unit = 0, port = 1;
  };
  ElgalPortEditor(int hiddenMask, const Point& point, sysdef::ElgalPortLinkList* list);

  // Networks offered ("Sentek" never is).
  bool NetworkVisible(int choice) const;
  int Network() const { return network_; }  // -1 none
  // The unit list: its entries, the selected entry (-1 none), enabled.
  std::vector<std::string> UnitEntries() const;
  int UnitEntry() const;
  bool UnitListEnabled() const { return network_ >= 0 && network_ != kElgalLocalChoice; }
  int SelectedUnit() const { return selectedUnit_; }
  // Port buttons 0..PortCount()-1 are shown; each enabled unless taken.
  int PortCount() const { return portCount_; }
  bool PortEnabled(int port) const;
  int Port() const { return port_; }  // 0-based, -1 none

  void ChooseNetwork(int choice);
  void ChooseUnitEntry(int entry);
  // A unit typed into the list's edit field (up to three characters).
  void TypeUnit(const std::string& text);
  void ChoosePort(int port);

  enum class OkAnswer { Ok, NoNetwork, NoUnit, NoPort };
  // The message of an answer other than Ok.
  static const char* OkMessage(OkAnswer answer);
  // Checks the choice; on Ok with a change the group's list and the
  // setting below follow it and Changed() is true.
  OkAnswer Ok();
  void Cancel() { changed_ = false; }
  bool Changed() const { return changed_; }
  const Point& Setting() const { return point_; }

private:
  void RefreshPorts();
  bool UnitInRange() const;

  int hiddenMask_;
  Point point_;
  sysdef::ElgalPortLinkList* list_;
  int network_ = -1;
  int selectedUnit_ = 0;
  int port_ = -1;
  int portCount_ = 0;
  bool changed_ = false;
};

}  // namespace hostcfg
