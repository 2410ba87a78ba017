#pragma once
// How a parameter of an I/O is shown in the IO Configuration dialog's list
// and read back from it: the address decoration of a serial array's 'addr',
// the real value beside an analog raw calibration value, the map-address
// column of each bus, and the target text of a pointer. Plain text rules.
#include <optional>

#include "platform/cstring.h"

namespace ioconfig {

// The 'addr' value decorated with the register address the current function
// reads: 5 after a function at offset 40000 gives "5 (40005)"; 0 gives "" and
// a negative offset (no register function) the value alone.
CString DecorateAddress(const CString& shown, int addr, int functionOffset);

// The real value that raw 4096 stands for under a port configuration:
// 30 for a "-20mA" loop, 6 for "-5mA", otherwise the leading number ("15V max"
// 15, "0.6V max" 0.6); 0 when the text starts with no number.
double PortFullScale(const CString& portConfig);

// Raw (0..4095) to the real value's text as the dialogs show it: two
// decimals on a current loop, three and no unit otherwise; nothing when the
// configuration gives no full scale.
std::optional<CString> RawToRealText(double raw, const CString& portConfig);
// Real to raw, truncated, 4095 at most; nothing without a full scale.
std::optional<int> RealToRaw(double real, const CString& portConfig);

// " (15.00)" after a raw calibration value of an analog input, " (7.500V)"
// on a voltage input; "" for every other parameter, an empty value, a value
// that is not a number or a configuration without a full scale.
CString RealValueSuffix(const CString& ioTypeDescription, const CString& paramName, const CString& value,
                        const CString& portConfig);

// The map-address column: "Addr" on the general buses, "Channel-Addr" on
// IVC MUX, "Slot-Addr" or "Slot-Unit-Addr" (CRTU cards) on Elgal; empty
// when not mapped.
struct MapAddressParts {
  CString addr;
  CString channel;   // IVC MUX
  CString cardType;  // Elgal
  CString slot;
  CString unit;
};
CString FormatMapAddress(const CString& stem, const MapAddressParts& parts);

// "Card 2, IO 3 (flow)".
CString TargetText(int cardNumber, int ioNumber, const CString& param);
// The reverse: a text with "Card " names a card, an I/O and a parameter; any
// other text is the parameter alone (a named constant), card and I/O 0.
struct TargetParts {
  bool names_io = false;
  int cardNumber = 0;
  int ioNumber = 0;
  CString param;
};
TargetParts ParseTargetText(const CString& text);

// The shown text without what the list appends to a value (" (40005)",
// " (15.00)"): cut before the first " (" at or after `from`.
CString CutDecoration(const CString& text, int from = 0);

// A whole decimal number in 64 bits, digits with an optional leading '-';
// nothing for anything else (empty, blanks, overflow).
std::optional<long long> ParseWholeNumber(const CString& text);
// A decimal number with an optional point; nothing for anything else.
std::optional<double> ParseDecimal(const CString& text);

}  // namespace ioconfig
