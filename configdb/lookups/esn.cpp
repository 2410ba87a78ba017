// A unit ESN's serial number, its length by unit type from the catalogue, and
// its validation with the message shown for a wrong one (esn.h).
#include "configdb/lookups/esn.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace configdb {
namespace {

constexpr unsigned kTrace = 10060;

// The serial part: the decimal value of the characters from the fifth on,
// up to the first non-digit.
unsigned long long SerialNumber(const CString& esn) {
  unsigned long long value = 0;
  for (int i = 4; i < esn.GetLength(); ++i) {
    char c = esn[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 1000000000000ull) break;  // far beyond any limit tested below
  }
  return value;
}

}  // namespace

int GetEsnLength(sqlite3* catalogue, const CString& esn) {
  // The type comes from typed or imported text: bound, not pasted.
  return SqlQueryInt(catalogue, "SELECT ESNLength FROM BaseUnit WHERE UnitType = ?", kTrace + 1, {esn.Left(3)});
}

int ValidateEsn(CString esn, CString& message, sqlite3* catalogue, int options) {
  while (esn.GetLength() < 3) esn += ' ';
  const int required = GetEsnLength(catalogue, esn);
  if (required == 0) {
    message = "Invalid ESN: " + esn + ", units of type '" + esn.Left(3) + "' are not supported.";
    return 0;
  }
  message = "Invalid ESN: " + esn + ", contains invalid characters.";
  if (!IsNumericText(esn, false)) return 0;

  const CString shouldBe = "Invalid ESN: " + esn + ", ESN should be " + IntToStr(required) + " digits.";
  message = shouldBe;
  const unsigned long long serial = SerialNumber(esn);
  const int length = esn.GetLength();
  if (length == required) {
    if (esn.Left(3) == "742" && serial >= 40000) {
      message = "Invalid ESN: " + esn + ", '742' ESNs above 39999 are not supported in this version.";
      return 0;
    }
    message = "";
    return kEsnValid;
  }
  if (options & kEsnOptionPropose) {
    if (length == required - 1 && serial <= 99999) {
      message = "Detected possible missing digit:\n\nUse " + esn.Left(4) + "0" + esn.Mid(4) + " instead?";
      return kEsnCorrectionProposed;
    }
    const unsigned long long limit = required > 8 ? 99999 : 9999;
    if (length == required + 1 && serial <= limit) {
      message = "Detected possible extra digit:\n\nUse " + esn.Left(4) + esn.Mid(5) + " instead?";
      return kEsnCorrectionProposed;
    }
  }
  message = shouldBe;
  return 0;
}

}  // namespace configdb
