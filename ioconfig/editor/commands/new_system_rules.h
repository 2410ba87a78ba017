#pragma once
// The lists and checks of the new system and unit dialog, read from the
// catalogue (`catalogue`) and the working copy (`user`, the catalogue
// attached as SysDB). Plain functions: the dialog only wires them to its
// controls. Texts from the dialog are bound.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

enum class NewSystemMode : int { kNewSystem = 0, kNewBaseunit = 1, kNewUnit = 2, kEditSystem = 3, kPartlyDefined = 4 };

const char* NewSystemCaption(NewSystemMode mode);

// The system types offered: all for a new system, else the system's own.
std::vector<CString> SystemTypeChoices(sqlite3* user, NewSystemMode mode, int systemId);
int SystemTypeIdOf(sqlite3* catalogue, const CString& description);
// The unit types a system type's base (or RTU) may be.
std::vector<CString> CpuChoices(sqlite3* catalogue, int systemTypeId);
std::vector<CString> ControllerChoices(sqlite3* catalogue);
// "753 (Radio remote with IO)": base platforms for a new system or base,
// the others for units.
std::vector<CString> PlatformChoices(sqlite3* catalogue, const CString& cpu, NewSystemMode mode);
// "TavixRemote v2.80 Released 12-04-2012", newest first: of the platform
// type, or of the unit type itself when there is no platform.
std::vector<CString> FirmwareChoices(sqlite3* catalogue, const CString& platformType, const CString& cpu,
                                     NewSystemMode mode);
// The two-wire ids 1..255 no unit of the system holds, lowest first.
std::vector<int> FreeUnitIds(sqlite3* user, int systemId);
// "Bytes in Bits", or "Select an Alias mode" when the mode is unknown.
CString AliasModeCaption(sqlite3* catalogue, int aliasMode);
// The system has MODBUS mappings at all / at byte addresses (20001..40000).
bool HasModbusMappings(sqlite3* user, int systemId);
bool HasByteMappings(sqlite3* user, int systemId);
// Another system already has the name, letter case ignored.
bool SystemNameTaken(sqlite3* user, const CString& name);

}  // namespace ioconfig
