#pragma once
// The labels of the system tree. Items carry nothing but their labels, so
// every operation that starts from an item reads the system, unit, card and
// I/O back from these texts; the formats here and their readers must agree.
//   system  "<name>    <bus type> (<system type>)"
//   host    "Host    <bus type>", the first child of every system: the
//           system's host unit, told from the units by its leading "Host"
//   unit    "Unit <ESN>    <prefix><description>", partly defined units with
//           " (Part Defined)    " before the prefix; the prefix of a two-wire
//           unit is its two-wire id, "( __7 ) "
//   card    "<card type> Card <n>", card 0 followed by its firmware
//   I/O     "IO<n>: <I/O type>    <name>"
#include <string>

#include "platform/cstring.h"

namespace ioconfig {

constexpr const char* kLabelGap = "    ";  // four blanks part the fields of a label
constexpr const char* kPartDefined = " (Part Defined)";

CString FormatSystemLabel(const CString& name, const CString& busType, const CString& systemType);
// The system name of a system label: the text before its last run of four
// blanks (a name may itself hold four blanks).
CString SystemNameOfLabel(const CString& label);

// The host item of a system on that bus. It stands for the system's host
// unit; configdb::IsHostTreeItem tells it from a unit label.
CString FormatHostLabel(const CString& busType);

// "( %3u ) " with the blanks that pad a one- or two-digit id shown as "_".
CString TwoWirePrefix(int w2sId);
// The unit type and version are not shown; they are kept in the signature
// for the callers that pass what they have.
CString FormatUnitLabel(const CString& description, const CString& unitType, const CString& esn,
                        const CString& version, const CString& prefix);
CString FormatPartDefinedUnitLabel(const CString& description, const CString& esn, const CString& prefix);

struct UnitLabelParts {
  CString esn;
  CString name;  // what follows the ESN, a memory total removed
};
// A label without "Unit " or without four blanks after the ESN gives what
// it can: an ESN and an empty name.
UnitLabelParts ParseUnitLabel(const CString& label);

// Card 0 is the unit itself and shows its firmware ("... Firmware <name>
// v<version>") or " (Part Defined)" when either is missing.
CString FormatCardLabel(const CString& cardType, int cardNumber, const CString& firmwareName,
                        const CString& firmwareVersion);
// The digit after " Card "; -1 when the label has none.
int CardNumberOfLabel(const CString& label);

CString FormatIOLabel(int number, const CString& ioType, const CString& version, const CString& name);
struct IOLabelParts {
  int number = 0;
  CString type;
  CString version;  // always empty: labels do not show it
  CString name;
};
IOLabelParts ParseIOLabel(const CString& label);
// The number a text starts with (after blanks); 0 when it has none or one
// out of range.
int LeadingNumber(const char* text);
// The number of an I/O label (the digits before its first blank); 0 when the
// label does not start with "IO".
int IONumberOfLabel(const CString& label);

// Node kinds of the context menu: the depth, plus 16, 32 or 48 for the
// settings items "System Settings", "Radio Settings", "Unit Settings".
enum NodeKindFlags : int { kNodeSystemSettings = 16, kNodeRadioSettings = 32, kNodeUnitSettings = 48 };
int NodeKindOf(int depth, const CString& label);

}  // namespace ioconfig
