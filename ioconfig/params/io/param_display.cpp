// How a parameter is shown in the IO Configuration list and read back from it (param_display.h).
#include "ioconfig/params/io/param_display.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "configdb/text_utils.h"

namespace ioconfig {

CString DecorateAddress(const CString& shown, int addr, int functionOffset) {
  if (functionOffset < 0) return shown;
  if (addr == 0) return CString();
  // The register number within its block of 10000, 1-based.
  const long long reg = functionOffset + ((static_cast<long long>(addr) - 1) % 10000 + 10000) % 10000 + 1;
  return shown + " (" + CString(std::to_string(reg)) + ")";
}

double PortFullScale(const CString& portConfig) {
  // The loop markers are tested before any leading number is read, so "4-20mA" gives 30, not 4.
  if (portConfig.Find("-20mA") >= 0) return 30.0;
  if (portConfig.Find("-5mA") >= 0) return 6.0;
  const char* text = portConfig.GetString();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // No number, a negative number or an overflow gives 0, which the callers take as no full scale.
  if (end == text || errno != 0 || !std::isfinite(value) || value < 0) return 0.0;
  // strtod reads "inf" and hexadecimal forms; only a plain decimal start counts.
  for (const char* p = text; p < end; ++p) {
    if (!(*p == ' ' || *p == '\t' || *p == '.' || *p == '+' || *p == '-' || (*p >= '0' && *p <= '9'))) return 0.0;
  }
  return value;
}

std::optional<CString> RawToRealText(double raw, const CString& portConfig) {
  const double scale = PortFullScale(portConfig);
  if (scale <= 0) return std::nullopt;
  // The loops convert with their fixed 30, not with the returned scale. Raw 2048 on "4-20mA" gives
  // "15.00", and raw 4096 on "-5mA" gives 6.00. Otherwise, raw 2048 under "15V max" gives "7.500".
  if (portConfig.Find("-20mA") >= 0) return configdb::DoubleToStr(raw * 30 / 4096, 2);
  if (portConfig.Find("-5mA") >= 0) return configdb::DoubleToStr(raw * 30 / 5 / 4096, 2);
  return configdb::DoubleToStr(raw * scale / 4096, 3);
}

std::optional<int> RealToRaw(double real, const CString& portConfig) {
  const double scale = PortFullScale(portConfig);
  if (scale <= 0) return std::nullopt;
  // Example: real 7.5 under "15V max" gives 7.5*4096/15 = 2048. A real at or above full scale is
  // capped at 4095.
  const double raw = std::trunc(real * 4096 / scale);
  if (raw >= 4096) return 4095;
  return static_cast<int>(raw);
}

CString RealValueSuffix(const CString& ioTypeDescription, const CString& paramName, const CString& value,
                        const CString& portConfig) {
  // Both tests are case-sensitive substring searches: "Analog Input" anywhere in the type and
  // "raw" anywhere in the name.
  if (ioTypeDescription.Find("Analog Input") < 0 || paramName.Find("raw") < 0 || value.IsEmpty()) return CString();
  const std::optional<double> raw = ParseDecimal(value);
  if (!raw) return CString();
  CString config = portConfig;
  // Underscores in the stored configuration become points before the full scale is read.
  config.Replace('_', '.');
  const std::optional<CString> real = RawToRealText(*raw, config);
  if (!real) return CString();
  // Loop values carry no unit; any other full scale is shown in volts.
  const bool loop = config.Find("-20mA") >= 0 || config.Find("-5mA") >= 0;
  return " (" + *real + (loop ? "" : "V") + ")";
}

CString FormatMapAddress(const CString& stem, const MapAddressParts& parts) {
  // Bus stems compare ignoring case. An empty channel or card type means unmapped, and any other
  // stem shows the address alone.
  if (stem.EqualsNoCase("IVC_MUX")) return parts.channel.IsEmpty() ? CString() : parts.channel + "-" + parts.addr;
  if (stem.EqualsNoCase("ELGAL")) {
    if (parts.cardType.IsEmpty()) return CString();
    if (parts.cardType.EqualsNoCase("CRTU")) return parts.slot + "-" + parts.unit + "-" + parts.addr;
    return parts.slot + "-" + parts.addr;
  }
  return parts.addr;
}

CString TargetText(int cardNumber, int ioNumber, const CString& param) {
  return "Card " + configdb::IntToStr(cardNumber) + ", IO " + configdb::IntToStr(ioNumber) + " (" + param + ")";
}

TargetParts ParseTargetText(const CString& text) {
  TargetParts parts;
  // Without "Card ", the whole text is a constant name, and names_io stays false.
  if (text.Find("Card ") < 0) {
    parts.param = text;
    return parts;
  }
  CString rest = text;
  // Example: "Card 2, IO 3 (flow)" is split at " IO ", where atoi reads 2 from "2,". It is then
  // split at " (", where atoi reads 3. The bracketed rest gives "flow". A missing " IO " or " ("
  // leaves the later numbers 0 and the parameter empty.
  rest.TrimLeft("Card ");
  const int io = rest.Find(" IO ");
  parts.cardNumber = std::atoi(io >= 0 ? rest.Left(io).GetString() : rest.GetString());
  rest = io >= 0 ? rest.Mid(io) : CString();
  rest.TrimLeft(", IO");
  const int open = rest.Find(" (");
  parts.ioNumber = std::atoi(open >= 0 ? rest.Left(open).GetString() : rest.GetString());
  rest = open >= 0 ? rest.Mid(open) : CString();
  rest.TrimLeft(" (");
  rest.TrimRight(")");
  parts.param = rest;
  parts.names_io = true;
  return parts;
}

CString CutDecoration(const CString& text, int from) {
  // Example: "5 (40005)" gives "5". A text without " (" after `from` is returned whole.
  const int at = text.Find(" (", from);
  return at >= 0 ? text.Left(at) : text;
}

std::optional<long long> ParseWholeNumber(const CString& text) {
  const std::string& s = text.str();
  // Only digits after one optional leading '-' pass, so "+5", " 5" and "1.0" give nothing. ERANGE
  // catches values beyond 64 bits.
  if (s.empty() || s == "-") return std::nullopt;
  std::size_t i = s[0] == '-' ? 1 : 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  }
  errno = 0;
  const long long value = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

std::optional<double> ParseDecimal(const CString& text) {
  // Beyond the character test, a lone sign or point gives nothing, as does an out-of-range or
  // infinite result.
  if (text.IsEmpty() || !configdb::IsNumericText(text, true) || text == "-" || text == "." || text == "-.") {
    return std::nullopt;
  }
  // The first and last point differ only when the text has two or more points.
  if (text.Find('.') != text.ReverseFind('.')) return std::nullopt;
  errno = 0;
  const double value = std::strtod(text.GetString(), nullptr);
  if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace ioconfig
