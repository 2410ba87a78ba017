#pragma once
// A small captured system for the mapping designer's tests: network 1 with a
// mapping unit (DO card 826 on platform 758), a unit on the 776 platform and
// a one-card unit; network 2 reached through the mapping unit, with a second
// mapping unit.
#include <memory>
#include <string>

#include "sysdef/tree/system_tree.h"

namespace maptest {

inline const std::string kEsnA = "0000000000000A01";
inline const std::string kEsnB = "0000000000000B02";
inline const std::string kEsnC = "0000000000000C03";
inline const std::string kEsnD = "0000000000000D04";

inline sysdef::UnitNode* AddUnitWith(sysdef::NetNode& net, int id, const std::string& esn,
                                     std::initializer_list<uint32_t> codes) {
  sysdef::UnitNode* unit = sysdef::AddUnit(net, id);
  unit->esnText = esn;
  int number = 0;
  for (uint32_t code : codes) sysdef::AddCard(*unit, number++, code, true);
  return unit;
}

inline std::unique_ptr<sysdef::SystemTree> MakeSystem() {
  auto tree = std::make_unique<sysdef::SystemTree>();
  sysdef::NetNode* one = sysdef::AddNetwork(*tree, 1);
  AddUnitWith(*one, 1, kEsnA, {826, 758});  // DO DO | DI DI DO DO
  AddUnitWith(*one, 2, kEsnB, {826, 776});  // never free: 776 platform
  AddUnitWith(*one, 3, kEsnC, {826});       // never free: one card
  sysdef::NetNode* two = sysdef::AddNetwork(*tree, 2);
  two->parentId = 1;
  two->baseEsnText = kEsnA;
  AddUnitWith(*two, 1, kEsnD, {753, 848});  // DI DI DO | DO DO DI DI
  return tree;
}

}  // namespace maptest
