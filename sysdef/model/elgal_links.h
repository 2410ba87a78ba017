#pragma once
// The ties between the points of the host's Elgal cards and the ports of
// the telemetry network. A card model keeps one ElgalPoint per point; the
// configuration dialog and the two-wire monitor keep the cross index,
// ElgalPortLinkList, so a port already taken by another point is found
// without walking every card.
#include <cstdint>

namespace sysdef {

// Network codes as the host reports them and as the cards show them.
enum ElgalNetwork : int {
  kElgalLocal = 0,
  kElgalHost = 1,
  kElgalRadio = 2,
  kElgalTwoWire1 = 3,
  kElgalTwoWire2 = 4,
  kElgalTwoWire3 = 5,
  kElgalSensor = 6,
};
inline constexpr int kElgalNetworkCount = 7;

// "Loc", "Hst", "Rad", "2W1", "2W2", "2W3", "Sen"; null for any other
// code, so a byte from a reply or a file never indexes past the names.
const char* ElgalNetworkName(int code);

// One point's tie; all three fields 0 when the point is not linked.
struct ElgalPoint {
  virtual ~ElgalPoint() = default;
  int unit = 0;
  int port = 0;  // from 0; shown to the user as port + 1
  int network = 0;
  bool Linked() const { return unit != 0 || port != 0 || network != 0; }
};

struct ElgalPortLink {
  virtual ~ElgalPortLink() = default;
  ElgalPortLink* older = nullptr;
  ElgalPortLink* newer = nullptr;
  // Point key: slot, sub-unit (CRTU cards only, else 0), point.
  std::uint8_t point = 0;
  std::uint8_t subUnit = 0;
  std::uint8_t slot = 0;
  // Port key: network, unit, port.
  std::uint8_t port = 0;
  std::uint8_t unit = 0;
  std::uint8_t network = 0;
};

// Oldest link first. The list owns its links: a returned link stays valid
// until it is removed or the list is cleared.
class ElgalPortLinkList {
 public:
  ElgalPortLinkList() = default;
  ~ElgalPortLinkList();
  ElgalPortLinkList(const ElgalPortLinkList&) = delete;
  ElgalPortLinkList& operator=(const ElgalPortLinkList&) = delete;

  // Appends a link whose keys the caller fills; null when out of memory.
  ElgalPortLink* AddLink();
  // Unlinks and deletes `link`; returns its older neighbour (null when it
  // was the first, or when `link` is null).
  ElgalPortLink* RemoveLink(ElgalPortLink* link);
  // The oldest link with the key; keys outside 0..255 never match.
  ElgalPortLink* FindByPort(int network, int unit, int port) const;
  ElgalPortLink* FindByPoint(int slot, int subUnit, int point) const;
  // A card moved from slot a to b (and the card at b, if any, to a).
  void SwapSlot(int a, int b);
  void RemoveSlot(int slot);
  void Clear();

  ElgalPortLink* first() const { return first_; }
  ElgalPortLink* last() const { return last_; }
  bool empty() const { return first_ == nullptr; }

 private:
  ElgalPortLink* first_ = nullptr;
  ElgalPortLink* last_ = nullptr;
};

}  // namespace sysdef
