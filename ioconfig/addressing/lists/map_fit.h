#pragma once
// The test the map commands run before they place a parameter: how many
// addresses it needs, whether its start is aligned, whether the addresses
// are taken and whether the range has room for it.
#include "configdb/statements/statement_cache.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

namespace ioconfig {

constexpr int kMisalignedBase = 32600;

// For `count` parameters like `ioParamId` placed one after another from
// `start` on a range of the width ("BIT", "BYTE", "WORD") of the bus:
//   0           nothing to test (start 0, count 0);
//   32600 + a   the start is not aligned to the parameter's alignment a;
//   s > 0       the s addresses needed are taken or run past the range;
//   -s          it fits and takes s addresses.
// An output is not tested past its size unless `force`. The chosen range
// kind of the state decides which MODBUS bits and bytes fold onto each
// other. A parameter that cannot be read counts as a one-byte one.
int CheckMapFit(const Connections& db, const MappingPageState& state, int start, int ioParamId, const CString& width,
                const CString& stem, int count, bool force);

// The same test for a run that places parameters at many addresses on one
// range: its statements are prepared once, and what a parameter is (size,
// alignment, access, system) is read once a parameter, not once an address.
// The map rows are read afresh each time, so rows the run wrote count. The
// state and the connections must outlive it.
class MapFitCheck {
public:
  MapFitCheck(const Connections& db, const MappingPageState& state, const CString& width, const CString& stem);
  int Check(int start, int ioParamId, int count, bool force);

private:
  struct ParamFacts {
    int ioParamId = 0;
    CString dataType;
    CString access;
    int bytes = 1;
    int alignment = 0;
    int systemId = 0;
  };
  const ParamFacts& FactsOf(int ioParamId);
  bool Taken(int a, int s, int systemId);
  int RoomFrom(int a, int s);

  Connections db_;
  const MappingPageState& state_;
  CString width_;
  CString stem_;
  CString mapTable_;  // the bus's map table ("" for none)
  configdb::StatementCache user_;
  ParamFacts param_;
  bool haveParam_ = false;
};

}  // namespace ioconfig
