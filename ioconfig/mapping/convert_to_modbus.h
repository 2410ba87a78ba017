#pragma once
// Converting the mapping of an IVC 64 or IVC PRO system to MODBUS: the
// system's bit mappings are copied into the MODBUS map table with the
// MODBUS-only companions of each digital I/O ('actual' of a DO, 'count' and
// 'period' of a DI), and the system and its host become MODBUS in the
// predefined alias mode 3. One change of the working copy: a failed
// statement, or a system without a host, changes nothing and is reported.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr int kNoHostRow = 0x80;
inline constexpr const char* kConvertQuestion =
    "Converting mapping to Modbus will\nerase the IVC mapping for this system.\n\nContinue?";
inline constexpr const char* kConvertCaption = "Convert to Modbus";

// Whether the system's bus may be converted to the target ("MODBUS").
bool CanConvertMapping(sqlite3* user, int systemId, const CString& target);

enum class ConvertStatus {
  kConverted,
  kNotApplicable,  // another bus or target: the system is left alone, silently
  kDeclined,       // the user said no (the window's question)
  kFailed,         // reported, nothing kept
};

struct ConvertResult {
  ConvertStatus status = ConvertStatus::kNotApplicable;
  // kFailed: the number of failed statements (at least 1 when the commit
  // failed), with kNoHostRow set when the system has no host row.
  int errorWord = 0;
};

// Without a question: the caller asks.
ConvertResult ConvertMappingToModbus(sqlite3* user, int systemId, const CString& target);

}  // namespace ioconfig
