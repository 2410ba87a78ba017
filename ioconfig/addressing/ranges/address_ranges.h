#pragma once
// The bus address ranges of the catalogue (MapAddressRangeView) and how
// each becomes rows of a bus address list: which list addresses a range
// takes and what each address is called. ELGAL has no fixed ranges (its
// points come from its cards) and is left out.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct AddressRange {
  CString busType;   // as the catalogue writes it, for example "IVC MUX"
  CString dataType;  // "BIT", "BYTE" or "WORD"
  CString access;    // "W" or "R"
  int start = 0;
  int end = 0;

  int Count() const { return end - start + 1; }
  bool IsIvcMux() const;
  // The list addresses the whole range takes, first to last: for IVC MUX all
  // eight channels, for the IVC PRO and IVC 64 inputs 768 higher.
  int WindowLow() const;
  int WindowHigh() const;
  int WindowSize() const { return WindowHigh() - WindowLow() + 1; }
  // The list address and name of the k-th point (1..Count()) of a channel
  // (IVC MUX channels 1..8; other buses ignore it).
  int ListAddress(int k, int channel) const;
  CString Name(int k, int channel) const;
};

// The ranges of the known buses other than ELGAL in the view's order, from
// the view named (the catalogue's "MapAddressRangeView", or
// "SysDB.MapAddressRangeView" where the catalogue is attached); rows of an
// unknown bus, width or access are skipped. False when the view cannot be read.
bool ReadAddressRanges(sqlite3* db, const char* view, std::vector<AddressRange>& ranges);

// The IVC MUX channels the catalogue offers (its BusParamsView row for
// Channel), limited to 1..8; first > last when it offers none.
struct ChannelSpan {
  int first = 1;
  int last = 0;
};
ChannelSpan ReadIvcMuxChannels(sqlite3* db, const char* view);

}  // namespace ioconfig
