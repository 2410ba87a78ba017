#pragma once
// The context menu of the system tree and the systems list: one working
// popup whose slots the right-click handlers rename, gray, insert and
// remove for the node clicked, and whose chosen item's text decides the
// command. These functions apply a node's rules to the popup and put it back
// afterwards; the window gathers the facts and shows it.
#include <vector>

#include "platform/cstring.h"
#include "ui/menu.h"

namespace ioconfig {

enum TreeMenuIds : int {
  kCmdNew = 32772,            // generic slot
  kCmdEdit = 32773,           // generic slot
  kCmdDelete = 32774,
  kCmdNewIO = 32776,          // generic slot
  kCmdExpand = 32777,
  kCmdNewScript = 32780,      // generic slot
  kCmdSerArray = 32782,       // generic slot
  kCmdGoto = 32783,
  kCmdClearMap = 32790,
  kCmdChangePlatform = 32791,
  kCmdChangeFirmware = 32792,
  kCmdPartlyDefined = 32793,
  kCmdNewUnit = 32794,
  kCmdManageTemplates = 32796,
  kCmdImportTemplates = 32797,
};

// Popup 0 as the window keeps it: as stored, without the two items that
// are inserted only while a menu needs them.
ui::Menu MakeTreePopup();

// What the tree's menu depends on, gathered for the clicked node.
struct TreeMenuFacts {
  bool itemHit = true;        // false: empty tree space, the selected item's menu
  bool rootExpanded = false;  // for empty space
  bool hasChildren = false;
  bool expanded = false;
  int kind = 0;               // 0 root, 1 system, 2 unit, 3 card, 4 I/O; others change nothing
  bool catalogueHasTemplates = true;
  // Systems.
  bool radio = true;
  bool elgal = false;
  bool proOr64 = false;       // "IVC PRO" or "IVC 64"
  bool parallel = false;      // the bus type holds "Parallel"
  bool playbackOn = false;
  // Units.
  bool hostItem = false;
  bool baseUnit = false;
  bool templateUnit = false;
  CString description;        // the unit's name
  bool hasPlatform = false;
  int expansionCards = 0;
  int platformMaxCards = 0;
  int ordinaryUnits = 0;
  // Cards: "0", "1" or an expansion card's number.
  CString cardRest;
  bool virtualIO = false;
  bool script = false;
  bool serArray = false;
  // I/Os.
  bool physicalIO = false;
};

// What ApplyTreeMenu changed that RestoreTreeMenu undoes.
struct TreeMenuChanges {
  bool insertedChangePlatform = false;
  bool insertedChangeFirmware = false;
  std::vector<int> removed;
};

TreeMenuChanges ApplyTreeMenu(ui::Menu& menu, const TreeMenuFacts& facts);
void RestoreTreeMenu(ui::Menu& menu, const TreeMenuChanges& changes);

// The systems list's menu: `anyNamed` enables the system commands.
void ApplyListMenu(ui::Menu& menu, bool anyNamed, int selectedCount);
void RestoreListMenu(ui::Menu& menu);

}  // namespace ioconfig
