// The labels of the system tree (tree_labels.h).
#include "ioconfig/editor/tree/tree_labels.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "configdb/lookups/record_lookups.h"

namespace ioconfig {

// Example: "North", "COM1", "2-Wire System" gives "North    COM1 (2-Wire System)".
CString FormatSystemLabel(const CString& name, const CString& busType, const CString& systemType) {
  return name + kLabelGap + busType + " (" + systemType + ")";
}

CString SystemNameOfLabel(const CString& label) {
  // The last gap is searched, since the name may hold four blanks itself: "A    B    COM1 (x)"
  // gives "A    B". A label with no gap is returned whole.
  const std::size_t gap = label.str().rfind(kLabelGap);
  return gap == std::string::npos ? label : label.Left(static_cast<int>(gap));
}

CString FormatHostLabel(const CString& busType) { return CString("Host") + kLabelGap + busType; }

CString TwoWirePrefix(int w2sId) { return configdb::TwoWireLabelPrefix(w2sId); }

CString FormatUnitLabel(const CString& description, const CString& /*unitType*/, const CString& esn,
                        const CString& /*version*/, const CString& prefix) {
  // Differs from FormatPartDefinedUnitLabel only in the false passed last; unit type and version
  // are ignored.
  return configdb::UnitLabelText(esn, prefix, description, false);
}

CString FormatPartDefinedUnitLabel(const CString& description, const CString& esn, const CString& prefix) {
  return configdb::UnitLabelText(esn, prefix, description, true);
}

UnitLabelParts ParseUnitLabel(const CString& label) {
  UnitLabelParts parts;
  // Mid(5) skips "Unit " (five characters).
  CString rest = label.StartsWith("Unit ") ? label.Mid(5) : label;
  const int gap = rest.Find(kLabelGap);
  if (gap < 0) {
    parts.esn = rest;
    return parts;
  }
  parts.esn = rest.Left(gap);
  // The +4 skips the gap; TrimLeft drops any further blanks between ESN and name.
  parts.name = rest.Mid(gap + 4);
  parts.name.TrimLeft(" ");
  // A memory total at the end is not part of the name.
  const int total = parts.name.Find(" (total ", 1);
  if (total > 0 && parts.name.Find(" bytes)", 1) > 0) parts.name = parts.name.Left(total);
  return parts;
}

CString FormatCardLabel(const CString& cardType, int cardNumber, const CString& firmwareName,
                        const CString& firmwareVersion) {
  CString type = cardType;
  // Trailing blanks of the card type are trimmed so that exactly one blank stands before "Card".
  type.TrimRight(" ");
  CString label = type + " Card " + CString::Printf("%d", cardNumber);
  // Only card 0 gets a suffix: "CPU", 0, "", "2.1" gives "CPU Card 0 (Part Defined)", since both
  // firmware texts are needed.
  if (cardNumber == 0) {
    if (!firmwareName.IsEmpty() && !firmwareVersion.IsEmpty()) {
      label += " Firmware " + firmwareName + " v" + firmwareVersion;
    } else {
      label += kPartDefined;
    }
  }
  return label;
}

int CardNumberOfLabel(const CString& label) {
  const int at = label.Find(" Card ");
  // 6 is the length of " Card "; the check keeps the index inside the label. A single character is
  // read, so "X Card 12" gives 1.
  if (at < 0 || at + 6 >= label.GetLength()) return -1;
  const char digit = label[at + 6];
  return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

CString FormatIOLabel(int number, const CString& ioType, const CString& /*version*/, const CString& name) {
  return CString::Printf("IO%d: ", number) + ioType + kLabelGap + name;
}

IOLabelParts ParseIOLabel(const CString& label) {
  IOLabelParts parts;
  // A label not starting with "IO" gives number 0, yet its type and name are still read.
  parts.number = IONumberOfLabel(label);
  const int colon = label.Find(':');
  if (colon < 0) return parts;
  CString rest = label.Mid(colon + 1);
  rest.TrimLeft(" ");
  const int blank = rest.Find(' ');
  // "IO3: DI    Level" gives type "DI" and name "Level"; the version stays empty.
  parts.type = blank < 0 ? rest : rest.Left(blank);
  const int gap = rest.Find(kLabelGap);
  if (gap >= 0) parts.name = rest.Mid(gap + 4);
  return parts;
}

int LeadingNumber(const char* text) {
  // errno is cleared first because strtol sets it only on overflow, so an ERANGE left by an
  // earlier call would otherwise turn a valid number into 0.
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

int IONumberOfLabel(const CString& label) {
  if (!label.StartsWith("IO")) return 0;
  // strtol stops at the colon: "IO12: DI" gives 12.
  return LeadingNumber(label.Mid(2).GetString());
}

int NodeKindOf(int depth, const CString& label) {
  // Example: "Radio Settings" at depth 2 gives 2 + 32 = 34; any other label gives its depth alone.
  if (label == "System Settings") return depth + kNodeSystemSettings;
  if (label == "Radio Settings") return depth + kNodeRadioSettings;
  if (label == "Unit Settings") return depth + kNodeUnitSettings;
  return depth;
}

}  // namespace ioconfig
