#pragma once
// The system tree: the units of a loaded system with their cards and the
// kinds (I/O classes) of their I/Os, as the monitors show them. Here in its
// least form, the units and the lookup the link table needs; the networks,
// the monitor state and the marking of mapped I/Os complete it.
#include <string>
#include <string_view>
#include <vector>

namespace sysdef {

struct TreeIo {
  int number = 0;
  int kind = 0;  // the I/O class
};

struct TreeCard {
  int number = 0;  // the card slot
  std::vector<TreeIo> ios;
};

struct TreeUnit {
  std::string esnText;
  std::vector<TreeCard> cards;  // in list order
};

class SystemTree {
public:
  std::vector<TreeUnit> units;

  const TreeUnit* FindUnitByEsnText(std::string_view text) const;
  // The position of I/O `io` of card `card` among the unit's I/Os of the
  // same kind: cards in list order, the count starting afresh at card 0 and
  // again at card 1 and running on over the later cards. -1 when the unit,
  // the card or the I/O is not in the tree.
  int IoOrdinal(std::string_view esnText, int card, int io) const;
};

}  // namespace sysdef
