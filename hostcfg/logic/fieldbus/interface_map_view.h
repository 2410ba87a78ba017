#pragma once
// The controller viewpoint of the interface mapping dialog without a
// window: for the selected controller point (and mux channel) the RTU
// channels mapped to it and the free ones, and the map, unmap and
// one-to-one moves with the states of their buttons.
#include <set>
#include <string>
#include <vector>

#include "hostcfg/logic/fieldbus/interface_mapping.h"

namespace hostcfg {

// Which RTUs of the two-wire cycle are present. The two-wire monitor data
// implements it; the dialog's opener hands it in.
class RtuPresenceSource {
public:
  virtual ~RtuPresenceSource() = default;
  virtual bool Present(int rtu) const = 0;
  // Re-reads the host's RTU list; false when the read failed.
  virtual bool Refresh() = 0;
  // A change since the last call (the mark is cleared).
  virtual bool TakeChange() = 0;
};

// A scripted presence source: the RTUs a test names, reported changed once
// after each SetPresent.
class LeastRtuPresence : public RtuPresenceSource {
public:
  void SetPresent(std::set<int> rtus);
  bool Present(int rtu) const override { return present_.count(rtu) != 0; }
  bool Refresh() override { return true; }
  bool TakeChange() override;

private:
  std::set<int> present_;
  bool changed_ = false;
};

struct ChannelEntry {
  std::string text;
  int code = 0;  // RTU x 2 + channel - 1
  bool absent = false;
};

class InterfaceMapView {
public:
  // `direction` 0 or 1 of `directions`; `muxMode`: keys carry a mux channel.
  InterfaceMapView(const MappingDirections& directions, int direction, bool muxMode);

  void SelectPoint(int point);  // clamped to 1 to count
  void SelectMux(int channel);  // clamped to 1 to 8 in mux mode
  int Point() const { return point_; }
  int Key() const { return mux_ ? muxChannel_ * 1000 + point_ : point_; }
  // "Only show Available/Used Units": null shows every RTU.
  void SetPresence(const RtuPresenceSource* presence) { presence_ = presence; }

  // Rebuilt after every change; in a direction of one channel per point the
  // later channels of the key are unmapped while the list is built.
  std::vector<ChannelEntry> Activated();
  std::vector<ChannelEntry> Free() const;

  bool CanMap();                       // "<"
  bool CanOneToOne(int freeSelected);  // "1:1"
  // "<": the selected free channels (codes) take the key; the code of the
  // last channel mapped, -1 when refused.
  int Map(const std::vector<int>& selected);
  // "1:1": maps the one selected channel, advances the point and returns
  // the code of the free entry that took its place (-1 when none).
  int OneToOne(int selected);
  // ">": the selected activated channels (the first when none) become
  // free, except those of absent RTUs; with nothing activated the point
  // advances. The code of the last channel freed, or -1.
  int Unmap(std::vector<int> selected);

private:
  MappingTable& Table() const { return *d_[static_cast<std::size_t>(dir_)].table; }
  bool Shown(int rtu) const { return !presence_ || presence_->Present(rtu); }

  const MappingDirections& d_;
  int dir_;
  bool mux_;
  int point_ = 1, muxChannel_ = 1;
  const RtuPresenceSource* presence_ = nullptr;
};

}  // namespace hostcfg
