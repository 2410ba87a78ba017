#pragma once
// The Elgal configuration as the dialog edits it, without the window: the
// eight cards and their link lists, the slot marks that tell a change not
// yet programmed, the commands of the card tree (move, change kind, delete,
// clear, a point's new port), "New", and the card file's load and save.
// The tree is the dialog's, behind ElgalTreeView.
#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hostcfg/logic/elgal/elgal_card.h"
#include "hostcfg/logic/designer/elgal_map.h"
#include "hostcfg/logic/elgal/elgal_program.h"

namespace hostcfg {

// What a tree item stands for, from its record and its ancestors'.
struct ElgalMenuTarget {
  int itemKind = ElgalTreeRecord::Card;
  int slot = 0;
  int unit = 0;   // 0 on single-unit cards
  int group = 0;
  int flatIndex = 0;
  int index = 0;  // within the group
};

class ElgalConfig {
public:
  ElgalConfig(devicelink::DeviceType linkType, ElgalTreeView& tree);
  ~ElgalConfig();
  ElgalConfig(const ElgalConfig&) = delete;
  ElgalConfig& operator=(const ElgalConfig&) = delete;

  devicelink::DeviceType LinkType() const { return linkType_; }
  ElgalCard& Card(int slot) const { return *set_.cards[static_cast<std::size_t>(slot)]; }
  ElgalCardTable& Cards() { return set_.cards; }
  ElgalLinkLists& Lists() { return set_.linkLists; }
  ElgalProgramState& State() { return state_; }
  const ElgalProgramState& State() const { return state_; }

  // Every slot an empty card, not shown.
  void FillEmpty();
  // Every slot an empty card, shown, slot 0 selected; the marks stay.
  void New();
  // The tree's items go (records first, depth first) and the cards stop
  // naming them.
  void DeleteTreeItems();
  // Destroys every card and empties the lists, the tree first.
  void DestroyCards();
  // The cards of the connected device into the tree; both marks of each
  // slot from what it now holds. true on failure.
  bool Read(devicelink::LinkSession& link, ElgalProgress* progress);
  // The first slot whose marks differ, -1 when all is programmed.
  int FirstUnprogrammedSlot() const;

  // The target of a tree item, from its record up to its card's record.
  std::optional<ElgalMenuTarget> Resolve(const std::vector<const ElgalTreeRecord*>& upwards) const;

  // Tree commands; each returns whether it changed anything.
  bool Move(int from, int to);
  struct TypeChoices {
    std::vector<std::string> names;
    int preselected = 0;
  };
  TypeChoices ChangeTypeChoices(int slot) const;
  bool ChangeType(int slot, int choice);
  void Delete(int slot);
  void ClearCard(int slot);
  void ClearUnit(int slot, int unit);
  void ClearGroup(int slot, int unit, int group);
  void ClearPoint(int slot, int flatIndex);
  // The port dialog's result (its port from 1); the dialog kept the list.
  void StorePortEdit(int slot, int flatIndex, int kind, int unit, int portFrom1);

  enum class LoadResult { Loaded, EmptyFile, NotHeader, Corrupted };
  // A file that is empty or does not start with the header changes nothing.
  LoadResult Load(std::istream& file);
  bool Save(std::ostream& file) const;

  // What the mapping designer is handed.
  ElgalMapContext MapContext(const ElgalCardTree* tree) const;

private:
  void ShowCard(int slot);
  void ReplaceCard(int slot, int kind);

  devicelink::DeviceType linkType_;
  ElgalTreeView& tree_;
  struct {
    ElgalLinkLists linkLists;  // first: outlives the cards
    ElgalCardTable cards;
  } set_;
  ElgalProgramState state_;
};

// The texts of the tree's commands.
std::string ElgalMoveCaption(const ElgalCard& card);
std::string ElgalMoveGroupText(int slot);
std::string ElgalChangeCaption(const ElgalCard& card);
// The confirmation of a delete or clear command (34004, 34006, 34008,
// 34010, 34011); "" for any other.
std::string ElgalQuestion(int command, const ElgalCard& card, const ElgalMenuTarget& target);
// The port dialog's title: "Edit relay port 4:6".
std::string ElgalEditTitle(const ElgalCard& card, const ElgalMenuTarget& target);

enum ElgalMenuCommand : int {
  kElgalCmdClearUnit = 34004,
  kElgalCmdChangeType = 34005,
  kElgalCmdDelete = 34006,
  kElgalCmdMove = 34007,
  kElgalCmdClearCard = 34008,
  kElgalCmdEdit = 34009,
  kElgalCmdClearPoint = 34010,
  kElgalCmdClearGroup = 34011,
  kElgalCmdChangeEmpty = 34012,
};
inline constexpr const char* kElgalUnprogrammedWarning =
    "WARNING !\n\nYou have changed the Elgal Card definitions\nbut you have not programmed the changes into Tavix "
    "Host.\n\nAre you sure you want to Exit without programming?";

}  // namespace hostcfg
