#pragma once
// The IO-type filter of the mapping lists: per position of the range combo,
// a word of the I/O types kept (with a mark that the filter is on), one
// parameter name kept per type, and in the parameter-first arrangement a
// word of the map states kept.
#include <array>

#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/lists/mapping_page_view.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Type bits, in the order of the parameter choices.
struct IoTypeBit {
  const char* ioType;
  int bit;
};
inline constexpr std::array<IoTypeBit, kFilterIoTypes> kIoTypeBits = {{{"DI", 0x1},
                                                                       {"DO", 0x2},
                                                                       {"AI", 0x4},
                                                                       {"AO", 0x8},
                                                                       {"II", 0x10},
                                                                       {"SCRIPT", 0x20},
                                                                       {"SER_ARRAY", 0x40},
                                                                       {"SER_IO", 0x100}}};
constexpr int kIoTypeFilterOn = 0x80;
constexpr int kAllIoTypes = 0x17F;
constexpr int kMapStateMapped = 0x1;
constexpr int kMapStateUnmapped = 0x2;
constexpr int kMapStateDoNotMap = 0x4;
constexpr int kMapStateFilterOn = 0x8;
constexpr int kAllMapStates = 0x7;

// The type bit of an I/O type name (exact); 0 for a type the filter does not know.
int IoTypeBitOf(const CString& ioType);

// Deletes from the list table the rows of the types the word leaves out and,
// for a type whose choice names a parameter (its IOParamNames id, looked up
// in the catalogue), the rows of other parameters of that type. Rows of
// other I/O types stay.
int ApplyIoTypeFilter(const Connections& db, int typeWord, const std::array<int, kFilterIoTypes>& choices,
                      const CString& table);

// Deletes the rows whose Status the word leaves out ('M', empty, 'x'); a row
// with several marks ("M,T") matches none and stays.
int ApplyMapStatusFilter(sqlite3* scratch, int statusWord, const CString& table);

// Whether the "IO Filter" box is checked for the chosen range: the type
// filter is on, or in the parameter-first arrangement the status filter.
bool IoFilterIsOn(const MappingPageState& state);
// Sets the box (and the state's copy of it) from the words.
void SyncIoFilterCheck(MappingPageState& state, MappingPageView& view);

// The query for the I/O types of the system that have parameters of the
// width and access on the bus; "" for an unknown bus, width or access.
CString BuildIoTypeQuery(int systemId, const CString& busType, const CString& width, const CString& access);
// The type bits of the I/O types that query finds on the user connection;
// 0 when it finds none or cannot run.
int PresentIoTypes(sqlite3* user, int systemId, const CString& busType, const CString& width, const CString& access);

}  // namespace ioconfig
