#pragma once
// The card models of the Elgal controller a host serves: one per slot, each
// knowing its kind, its points and the port that serves each point. They
// read and write their settings over the caller's link session, save and
// load their point lines of the card file, and show themselves in a tree
// behind ElgalTreeView, so the dialog and the two-wire monitor share them.
//
// Every walk over a card's points goes unit by unit, and within a unit
// through the output, input and analog groups in turn: the flat index of a
// point is unit x per-unit total + position.
#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devicelink/dialect.h"
#include "devicelink/unit/host_restart.h"
#include "devicelink/link/link_session.h"
#include "sysdef/model/elgal_links.h"

namespace hostcfg {

enum ElgalCardKind : int { kElgalEmpty = 0, kElgalDigital = 1, kElgalDigital24 = 2, kElgalAnalog = 3, kElgalCrtu = 4 };
inline constexpr int kElgalKindCount = 5;
inline constexpr int kElgalSlots = 8;
inline constexpr int kElgalGroups = 3;  // 0 output, 1 input, 2 analog
// Ports on any one unit: a higher port never comes from a sound reply.
inline constexpr int kElgalMaxPorts = 32;

// "empty", "digital", "digital24", "analog", "crtu"; null for other codes.
const char* ElgalKindName(int kind);
// The code of an exact, lower-case kind name; -1 for anything else.
int ElgalKindFromName(const std::string& name);

// The caller's progress box; reading, writing and loading step it per point.
using ElgalProgress = devicelink::RestartProgress;

using ElgalLinkLists = std::array<sysdef::ElgalPortLinkList, kElgalGroups>;

// Item of the card tree as its owner keeps it; 0 is none (and the root).
using ElgalItem = std::intptr_t;

// What each tree item carries, so a click on it finds its card, unit,
// group or point without parsing the item text.
struct ElgalTreeRecord {
  enum Kind { Card = 0, Unit = 1, Group = 2, Point = 3 };
  int kind = Card;
  int slot = 0;      // card
  int cardKind = 0;  // card
  int unit = 0;      // unit, from 0
  int group = 0;     // group
  int flatIndex = 0; // point, and its setting when inserted
  int sourceKind = 0, sourceUnit = 0, sourcePort = 0;
};

// The card tree, however its owner shows it. Each item owns its record;
// deleting an item deletes its children first.
class ElgalTreeView {
public:
  virtual ~ElgalTreeView() = default;
  // Under parent (0: the top level), last, or in label order with `sorted`.
  virtual ElgalItem InsertItem(const std::string& text, ElgalItem parent, std::unique_ptr<ElgalTreeRecord> record,
                               bool sorted) = 0;
  virtual void SetItemText(ElgalItem item, const std::string& text) = 0;
  virtual void DeleteItem(ElgalItem item) = 0;
  virtual void DeleteAllItems() = 0;
  virtual void SelectItem(ElgalItem item) = 0;
};

// Where a point sits: its unit, group and index within the group (from 0).
struct ElgalPointPlace {
  int unit = 0;
  int group = 0;
  int index = 0;
};

class ElgalCard {
public:
  virtual ~ElgalCard();
  ElgalCard(const ElgalCard&) = delete;
  ElgalCard& operator=(const ElgalCard&) = delete;

  // true on failure. Points matched before a failure keep their settings.
  virtual bool ReadFromHost(devicelink::LinkSession& link, ElgalProgress* progress);
  virtual bool WriteToHost(devicelink::LinkSession& link, ElgalProgress* progress);
  // The point lines after the card line: 0 when every point was read, 1 at
  // the first line that is not the point expected, or at the end of file.
  virtual int LoadFromFile(std::istream& file, ElgalProgress* progress);
  // The card line and its point lines; 1 when the stream failed.
  virtual int SaveToFile(std::ostream& file) const;

  // Adds the card's items and returns the card item.
  ElgalItem AddToTree(ElgalTreeView& tree, bool showAll);
  ElgalItem InsertPointItem(ElgalTreeView& tree, ElgalItem parent, int flatIndex);
  void RefreshPointTexts(ElgalTreeView& tree) const;
  void RefreshPointText(ElgalTreeView& tree, int flatIndex) const;
  // The items are gone with the tree: the card stops naming them.
  void ForgetTreeItems();
  ElgalItem CardItem() const { return cardItem_; }
  // Unsets `count` points from flatIndex on, with their links.
  void ClearPoints(int first, int count);

  int Slot() const { return slot_; }
  void SetSlot(int slot) { slot_ = slot; }  // moving: the owner swaps the lists' slots
  int Kind() const { return kind_; }
  const char* KindName() const { return ElgalKindName(kind_); }
  int OutputCount() const { return counts_[0]; }
  int InputCount() const { return counts_[1]; }
  int AnalogCount() const { return counts_[2]; }
  int GroupCount(int group) const { return group >= 0 && group < kElgalGroups ? counts_[group] : 0; }
  int UnitCount() const { return unitCount_; }
  int PerUnit() const { return counts_[0] + counts_[1] + counts_[2]; }
  int PointCount() const { return static_cast<int>(points_.size()); }
  // "" for a group the kind does not have.
  std::string GroupName(int group) const;
  devicelink::DeviceType LinkType() const { return linkType_; }

  const sysdef::ElgalPoint& Point(int flatIndex) const { return points_[static_cast<std::size_t>(flatIndex)]; }
  ElgalPointPlace PlaceOf(int flatIndex) const;
  // -1 when there is no such point.
  int FlatIndex(int unit, int group, int index) const;
  // Stores a setting and adds its link when the point is set; the old link,
  // if any, is the caller's to remove (the port dialog keeps the lists).
  void SetPointOnly(int flatIndex, int kind, int unit, int port);
  void StorePoint(int flatIndex, int kind, int unit, int port);
  // "3-6 = Rad:12:1", "4-13-2 = 2W1:7:2", "2-1 = ---"; `bare` leaves the
  // unset form without " = ---".
  std::string PointText(int flatIndex, bool bare = false) const;
  // The write command of one point, with "set" or "elgal".
  std::string WriteCommand(const std::string& prefix, int flatIndex) const;
  // A reply or file line naming the expected point: its setting, when the
  // source kind and port are ones a network has.
  struct Setting {
    int kind = 0, unit = 0, port = 0;
  };
  bool MatchReplyLine(const std::string& line, int flatIndex, Setting& out) const;
  bool MatchFileLine(const std::string& line, int flatIndex, Setting& out) const;

protected:
  struct Layout {
    int kind;
    std::array<int, kElgalGroups> counts;
    std::array<const char*, kElgalGroups> names;
    int units;
  };
  ElgalCard(const Layout& layout, int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  // Reads reply lines up to "ok", storing each expected point, from
  // `expected` until `end`; Ok once "ok" came, whatever was matched.
  devicelink::LinkResult ReadPoints(devicelink::LinkSession& link, ElgalProgress* progress, int& expected, int end);

  int slot_;
  int kind_;
  std::array<int, kElgalGroups> counts_;
  std::array<const char*, kElgalGroups> names_;
  int unitCount_;
  devicelink::DeviceType linkType_;
  ElgalLinkLists* lists_;  // the owner's; they outlive the card
  std::vector<sysdef::ElgalPoint> points_;
  std::vector<ElgalItem> pointItems_;  // beside the points, 0 until shown
  ElgalItem cardItem_ = 0;
};

class ElgalEmptyCard final : public ElgalCard {
public:
  ElgalEmptyCard(int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  ~ElgalEmptyCard() override;
  bool ReadFromHost(devicelink::LinkSession&, ElgalProgress*) override { return false; }
  bool WriteToHost(devicelink::LinkSession&, ElgalProgress*) override { return false; }
};

class ElgalRelayCard final : public ElgalCard {
public:
  ElgalRelayCard(int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  ~ElgalRelayCard() override;
};

class ElgalRelay24Card final : public ElgalCard {
public:
  ElgalRelay24Card(int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  ~ElgalRelay24Card() override;
};

class ElgalAinCard final : public ElgalCard {
public:
  ElgalAinCard(int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  ~ElgalAinCard() override;
};

class ElgalCrtuCard final : public ElgalCard {
public:
  ElgalCrtuCard(int slot, devicelink::DeviceType linkType, ElgalLinkLists* lists);
  ~ElgalCrtuCard() override;
  // A two-wire host lists one unit per command.
  bool ReadFromHost(devicelink::LinkSession& link, ElgalProgress* progress) override;
};

using ElgalCardTable = std::array<std::unique_ptr<ElgalCard>, kElgalSlots>;

// A card of kind 0..4 into cards[slot], with the analog rule of the link
// type applied (radio and two-wire hosts keep no analog points); null, and
// the entry untouched, for any other kind or slot. The entry's card must be
// gone already.
ElgalCard* CreateElgalCard(int kind, int slot, ElgalCardTable& cards, ElgalLinkLists& lists,
                           devicelink::DeviceType linkType);

// A whole line of a card file, without its CR and LF; false at the end.
bool ReadElgalFileLine(std::istream& file, std::string& line);
// A line as the card file holds it on disk, ending CR CR LF.
void WriteElgalFileLine(std::ostream& file, const std::string& text);

// Whether the first word of a reply line, split as the scanner splits it,
// is `word` (any case): "ok", "lcd_init".
bool FirstWordIs(const std::string& line, const char* word);

inline constexpr uint32_t kElgalLineTimeoutMs = 3500;
inline constexpr uint32_t kElgalOkTimeoutMs = 2500;

}  // namespace hostcfg
