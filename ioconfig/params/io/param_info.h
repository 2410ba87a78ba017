#pragma once
// What the IO Parameter dialog needs to know of one parameter before it is
// edited: whether its value may be edited (stored in EE), whether another
// parameter points at it (then its map address is not offered), whether it
// is a pointer and which targets it may take, and the value limits of its
// data type. Read only; values bound.
#include <optional>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr const char* kUntarget = "Un-target";

struct TargetRule {
  CString targetIoType;  // the I/O type a pointer may target
  CString targetParam;   // and the parameter of it
  CString scriptAccess;  // "W": parameters mapped on the bus are left out
  CString restrict;      // "Unique": parameters another one targets are left out; "Reject": none
};

struct ParamInfo {
  int ioParamId = 0;
  bool targeted = false;  // another parameter points at this one
  CString storage = "EE";
  CString dataType;
  bool pointer = false;
  TargetRule target;
  std::vector<CString> targets;  // "Un-target", the candidates, the named constants; empty: no choice
};

// ioId and the parameter's name; busType names the catalogue's column of the
// bus ("" leaves the catalogue's defaults).
ParamInfo LoadParamInfo(sqlite3* user, sqlite3* catalogue, int ioId, const CString& paramName, const CString& busType);

// The candidates for a pointer of the unit of `ioId` under a rule, as the
// target combo lists them ("Card 2, IO 3 (flow)"), then the catalogue's
// named constants of that target.
std::vector<CString> TargetChoices(sqlite3* user, sqlite3* catalogue, int ioId, int ioParamId, const TargetRule& rule,
                                   const CString& busType);

// The refusal of a typed value, or nothing when it is acceptable: not a
// whole number ("Value should be numeric."), outside the limits of the
// parameter's data type ("Value out of range (from 0 to 255)."). The empty
// text passes.
std::optional<CString> ValueRefusal(sqlite3* user, int ioId, const CString& paramName, const CString& text);

// Which catalogue values an I/O on this card may take: an expansion card
// (any card but the platform, 1) has no sub-volt port configurations and no
// 3 V supply.
bool ValueOfferedOnCard(const CString& paramName, const CString& description, int cardNumber);

}  // namespace ioconfig
