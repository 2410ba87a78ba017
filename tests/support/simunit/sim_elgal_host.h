#pragma once
// The Elgal controller behind a host: eight card slots and each point's
// setting, as a two-wire host ("elgal ..."), a radio host (the same
// commands) or a Kestrum unit ("show card N", "set ...") lists and takes
// them. What is written is kept, so a later read shows it.
//
//   testsupport::SimElgalHost elgal(testsupport::SimElgalHost::Flavour::TwoWire);
//   elgal.SetCard(1, "crtu");
//   testsupport::SimUnit unit(SimDialect::TwoWireHost().With(elgal.Rules()));
//
// The unit's thread calls the host: the host must outlive the unit.
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_dialect.h"

namespace testsupport {

class SimElgalHost {
public:
  enum class Flavour { TwoWire, Radio, Kestrum };
  explicit SimElgalHost(Flavour flavour);

  void SetCard(int slot, const std::string& kind);
  std::string Card(int slot) const;
  // A point's setting "k:u:p" by its listing name ("relay 3-5", "rtudi 6-12-3").
  void SetPoint(const std::string& name, const std::string& setting);
  std::optional<std::string> Point(const std::string& name) const;
  // "elgal card list" answers this text instead (lines CR LF).
  void SetRawCardList(const std::string& reply);
  // The listing of one slot answers this instead ("elgal show card N" or
  // Kestrum "show card N"), and its answers run out after `times` (-1 never).
  void SetRawSlot(int slot, const std::string& reply);
  // Stops answering the listing of this slot (a time-out).
  void SilenceSlot(int slot);
  // "show cfg": the controller state ("ctrl=elgal" / "ps") on hosts, the
  // applications line ("apps = elgal sentek") on a Kestrum unit.
  void SetController(const std::string& ctrl) { std::lock_guard l(mutex_); ctrl_ = ctrl; }
  std::string Controller() const { std::lock_guard l(mutex_); return ctrl_; }
  void SetApps(const std::string& apps) { std::lock_guard l(mutex_); apps_ = apps; }
  // The first line of "show cfg", which identification reads.
  void SetBanner(const std::string& line) { std::lock_guard l(mutex_); banner_ = line; }
  void SetMux(bool on) { std::lock_guard l(mutex_); mux_ = on; }
  bool Mux() const { std::lock_guard l(mutex_); return mux_; }
  // A point or card write answers an error line instead of "ok" from this
  // command on.
  void RefuseFrom(const std::string& command) { std::lock_guard l(mutex_); refuse_ = command; }
  int ElgalWrites() const { std::lock_guard l(mutex_); return elgalWrites_; }

  RuleTable Rules();
  // Point names of a kind as this host lists them, in order.
  std::vector<std::string> PointNames(int slot, const std::string& kind) const;

private:
  std::string Answer(const std::string& line);
  std::string SlotListing(int slot, int unit) const;  // unit -1: the whole card
  std::string Setting(const std::string& name) const;

  Flavour flavour_;
  mutable std::mutex mutex_;
  std::array<std::string, 8> kinds_;
  std::map<std::string, std::string> points_;
  std::optional<std::string> rawList_;
  std::map<int, std::string> rawSlots_;
  std::map<int, bool> silent_;
  std::string banner_;
  std::string ctrl_ = "elgal";
  std::string apps_ = "irrigate elgal";
  bool mux_ = false;
  std::string refuse_;
  bool refusing_ = false;
  int elgalWrites_ = 0;
};

}  // namespace testsupport
