// The value fields of a v3 host's unit lines (rssi, temp, vbatt, diag,
// arecs, di, do), read without touching the model (dcp_value_lines.h);
// dcp_values.cpp folds them into the records.
#include "monitor/engine/dcp/dcp_value_lines.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>

#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/monitor_view.h"

namespace monitor {

namespace {

// Returns the position just past `key`, found at or after `from`, so callers can read the value
// that follows without adding the key's length themselves; kNoPos passes through unchanged.
std::size_t After(std::string_view line, std::string_view key, std::size_t from = 0) {
  const std::size_t at = Find(line, key, from);
  return at == kNoPos ? kNoPos : at + key.size();
}

// Skips spaces only, not tabs; the result never goes past line.size(), so it can be passed
// straight to At or Digit.
std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return pos;
}

// The bounds test lets callers probe positions past the end, such as q + 1 in CardAndIo, without
// checking the length first.
bool Digit(std::string_view line, std::size_t pos) { return pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; }

// Unsigned digits at `pos`, at most 9 of them (more is refused: no reading
// of the host's needs them, and refusing keeps every sum inside an int).
std::optional<long> Digits(std::string_view line, std::size_t& pos) {
  // `pos` is moved past the digits it reads; a refused run of ten or more digits returns nothing
  // but leaves `pos` partway into the number.
  if (!Digit(line, pos)) return std::nullopt;
  long value = 0;
  int count = 0;
  for (; Digit(line, pos); ++pos) {
    if (++count > 9) return std::nullopt;
    value = value * 10 + (line[pos] - '0');
  }
  return value;
}

// 0, 127 and anything below -128 become 127, the "none" value; anything above -63 is clamped to
// -63. For example, 10 and -40 both give -63, -70 stays -70, and -200 gives 127.
int8_t Dbm(long v) {
  if (v == 0 || v < -128 || v == 127) return 127;
  return static_cast<int8_t>(v > -63 ? -63 : v);
}

// Card number, then the I/O number two characters on: "DI 1:3".
bool CardAndIo(std::string_view line, std::size_t p, int& card, int& io) {
  const std::optional<long> c = NumberAt(line, p);
  if (!c || *c < 0 || *c > 5 || !Digit(line, p)) return false;
  std::size_t q = p;
  while (Digit(line, q)) ++q;
  const std::optional<long> n = Digit(line, q + 1) ? NumberAt(line, q + 1) : std::nullopt;
  if (!n || *n < 1 || *n > 256) return false;
  card = static_cast<int>(*c);
  io = static_cast<int>(*n);
  return true;
}

}  // namespace

// "unknown" returns both values as 127. Up to two ':'-separated values are read, so "RSSI =
// -70:-85" gives -70 and -85, and "RSSI = -70" leaves `remote` at 127. A line with no readable
// first value returns nothing.
std::optional<RssiPair> ReadRssi(std::string_view line) {
  std::size_t p = After(line, "RSSI = ");
  if (p == kNoPos) return std::nullopt;
  RssiPair out;
  if (At(line, "unknown", p)) return out;
  long values[2];
  int count = 0;
  while (count < 2) {
    const bool negative = p < line.size() && line[p] == '-';
    if (negative) ++p;
    const std::optional<long> v = Digits(line, p);
    if (!v) break;
    values[count++] = negative ? -*v : *v;
    if (p >= line.size() || line[p] != ':') break;
    ++p;
  }
  if (count == 0) return std::nullopt;
  out.rssi = Dbm(values[0]);
  if (count == 2) out.remote = Dbm(values[1]);
  return out;
}

// The code is (t + 50) x 2, one further from zero when the fraction has a non-zero digit. For
// example, "-12.5" gives 38 x 2 - 1 = 75, and "21.00" gives 142. Results outside 1..255 (below -49
// or above 77 degrees) become 0, the same as "unknown".
std::optional<uint8_t> ReadTemperature(std::string_view line) {
  std::size_t p = After(line, "temperature = ");
  if (p == kNoPos) return std::nullopt;
  if (At(line, "unknown", p)) return uint8_t{0};
  const bool negative = p < line.size() && line[p] == '-';
  if (negative) ++p;
  const std::optional<long> whole = Digits(line, p);
  if (!whole) return std::nullopt;
  bool fraction = false;
  if (p < line.size() && line[p] == '.')
    for (++p; Digit(line, p); ++p) fraction |= line[p] != '0';
  const long t = negative ? -*whole : *whole;
  const long code = (t + 50) * 2 + (fraction ? (negative ? -1 : 1) : 0);
  return static_cast<uint8_t>(code >= 1 && code <= 255 ? code : 0);
}

// The match on "oltage = " takes either capital. A bare whole number gets one implied decimal, so
// "12" gives 120, while fraction digits are appended as given: "12.6" gives 126 and "12.65" gives
// 1265. Past 65535 the value is refused.
std::optional<Battery> ReadBattery(std::string_view line) {
  std::size_t p = After(line, "oltage = ");
  if (p == kNoPos || At(line, "unknown", p)) return std::nullopt;
  std::optional<long> whole = Digits(line, p);
  if (!whole) return std::nullopt;
  long value = *whole;
  if (p < line.size() && line[p] == '.') {
    for (++p; Digit(line, p) && value <= 65535; ++p) value = value * 10 + (line[p] - '0');
  } else {
    value *= 10;
  }
  if (value > 65535) return std::nullopt;
  Battery out;
  out.voltage = static_cast<uint16_t>(value);
  const std::string_view rest = line.substr(p);
  // The battery state is taken from the text after the number, and the first word found wins, in
  // this order: fail, low, warn, then "(O" for ok. With none of them, the state stays 0.
  if (Has(rest, "ail)")) out.state = 1;
  else if (Has(rest, "ow)")) out.state = 2;
  else if (Has(rest, "arn)")) out.state = 3;
  else if (Has(rest, "(O")) out.state = 4;
  return out;
}

// The format is "a.b[:c] (d.e"; blanks and '=' after "Ltr" are skipped, and '?' returns the
// defaults (255, 255, 0). Tracing "Ltr = 10.2:30 (3.100": transmit is 10 + 512 = 522, receive is
// 30, and latency is 3 << 12 | 100 = 12388.
std::optional<Diagnostics> ReadDiagnostics(std::string_view line) {
  std::size_t p = After(line, "Ltr");
  if (p == kNoPos) return std::nullopt;
  while (p < line.size() && (line[p] == ' ' || line[p] == '=')) ++p;
  Diagnostics out;
  if (p < line.size() && line[p] == '?') return out;
  const std::optional<long> a = Digits(line, p);
  if (!a || p >= line.size() || line[p] != '.') return std::nullopt;
  ++p;
  const std::optional<long> b = Digits(line, p);
  if (!b || *a > 255 || *b > 255) return std::nullopt;
  out.transmitLevel = static_cast<uint16_t>(*a + 256 * *b);
  // Without ":c", the receive level is the transmit level's low byte, which is `a`.
  out.receiveLevel = static_cast<uint8_t>(out.transmitLevel & 0xFF);
  if (p < line.size() && line[p] == ':') {
    ++p;
    const std::optional<long> c = Digits(line, p);
    if (!c || *c > 255) return std::nullopt;
    out.receiveLevel = static_cast<uint8_t>(*c);
  }
  std::size_t q = Find(line, "(", p);
  if (q == kNoPos) return std::nullopt;
  ++q;
  const std::optional<long> d = Digits(line, q);
  if (!d || q >= line.size() || line[q] != '.') return std::nullopt;
  ++q;
  const std::optional<long> e = Digits(line, q);
  if (!e || *d > 15 || *e > 4095) return std::nullopt;
  out.latency = static_cast<uint16_t>(*d << 12 | *e);
  return out;
}

// The "assert count" spelling is tried before "Arec count"; counts above 255 are refused.
std::optional<uint8_t> ReadArecCount(std::string_view line) {
  std::size_t p = After(line, "assert count = ");
  if (p == kNoPos) p = After(line, "Arec count = ");
  if (p == kNoPos) return std::nullopt;
  const std::optional<long> n = Digits(line, p);
  if (!n || *n > 255) return std::nullopt;
  return static_cast<uint8_t>(*n);
}

// A line with no parenthesis says nothing of age and returns nothing. A parenthesised line that is
// "(Invalid)" or lacks "(Age = " is marked invalid. Otherwise the line must read "(Age = n secs)",
// with blanks allowed around n.
std::optional<Age> ReadAge(std::string_view line) {
  if (!Has(line, "(") && !Has(line, ")")) return std::nullopt;
  Age out;
  std::size_t p = After(line, "(Age = ");
  if (Has(line, "(Invalid)") || p == kNoPos) {
    out.invalid = true;
    return out;
  }
  p = SkipBlanks(line, p);
  const std::optional<long> n = Digits(line, p);
  if (!n || !At(line, "secs)", SkipBlanks(line, p))) {
    out.invalid = true;
    return out;
  }
  out.seconds = *n;
  return out;
}

// Accepts both "digital input " and "DI ". All searches start after the card and I/O, so '=' and
// the words that follow are the ones that belong to that input.
std::optional<DigitalInput> ReadDigitalInput(std::string_view line) {
  std::size_t p = After(line, "digital input ");
  if (p == kNoPos) p = After(line, "DI ");
  if (p == kNoPos) return std::nullopt;
  DigitalInput out;
  if (!CardAndIo(line, p, out.card, out.io)) return std::nullopt;
  const std::size_t eq = Find(line, "=", p);
  if (eq != kNoPos) {
    // Once '=' is seen, all three unknown bits are set. The state bit is cleared when the
    // character two places after '=' is not '?', which takes one blank after '=' for granted. Only
    // 0 or 1 is taken as the value.
    out.flags = kDiStateUnknown | kDiCountUnknown | kDiRateUnknown;
    if (const std::optional<long> v = NumberAt(line, eq + 1); v && *v >= 0 && *v <= 1) out.value = static_cast<int32_t>(*v);
    if (eq + 2 < line.size() && line[eq + 2] != '?') out.flags &= static_cast<uint8_t>(~kDiStateUnknown);
  }
  long multiplier = 0;
  std::size_t c = After(line, "transitions = ", p);
  if (c != kNoPos) multiplier = 2;
  else if ((c = After(line, "cycles = ", p)) != kNoPos) multiplier = 4;
  if (multiplier != 0) {
    out.haveCount = true;
    if (c < line.size() && line[c] != '?') {
      if (const std::optional<long> n = Digits(line, c)) {
        // The count is transitions x 2 or cycles x 4, plus the state; for example, "transitions =
        // 5" with state 1 gives 11. The sum is made in long long because nine digits times four
        // can pass INT_MAX, and such a count stays unknown.
        const long long count = static_cast<long long>(*n) * multiplier + out.value;
        if (count <= INT_MAX) {
          out.countUnknown = false;
          out.count = static_cast<int32_t>(count);
          out.flags &= static_cast<uint8_t>(~kDiCountUnknown);
        }
      }
    }
  }
  if (const std::size_t r = Find(line, "rate", p); r != kNoPos) {
    std::size_t q = After(line, "= ", r);
    if (q != kNoPos && q < line.size() && line[q] != '?') {
      // A '(' after "rate = " means the number inside it is the period itself, and no rate is
      // computed.
      if (const std::size_t paren = Find(line, "(", q); paren != kNoPos) {
        std::size_t pp = paren + 1;
        if (const std::optional<long> period = Digits(line, pp)) {
          out.haveRate = true;
          out.periodGiven = true;
          out.period = static_cast<int32_t>(*period);
          out.flags &= static_cast<uint8_t>(~kDiRateUnknown);
        }
      } else if (const std::optional<long> whole = Digits(line, q)) {
        // The rate is kept in millionths, and fraction digits beyond six are skipped. kScale pads
        // the digits kept: "2.5" gives 2 x 1000000 + 5 x 100000 = 2500000.
        static constexpr int64_t kScale[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
        int64_t fraction = 0;
        int digits = 0;
        if (q < line.size() && line[q] == '.')
          for (++q; Digit(line, q); ++q)
            if (digits < 6) {
              fraction = fraction * 10 + (line[q] - '0');
              ++digits;
            }
        out.haveRate = true;
        out.rate = *whole * int64_t{1000000} + fraction * kScale[digits];
        out.flags &= static_cast<uint8_t>(~kDiRateUnknown);
      }
    }
  }
  return out;
}

// The period is 2048000000 / rate in millionths, so 2.5 per second (2500000) gives 819. The caller
// passes the I/O's count as `value`; a zero count or a non-positive rate gives 0.
int32_t PeriodOfRate(int64_t rate, int32_t value) {
  if (rate <= 0 || value == 0) return 0;
  const int64_t period = int64_t{2048000000} / rate;
  return static_cast<int32_t>(period > INT_MAX ? INT_MAX : period);
}

// Accepts "digital output " and "DO ". Without a readable "F=" word, the card and I/O still come
// back, with `haveWord` false.
std::optional<DigitalOutput> ReadDigitalOutput(std::string_view line) {
  std::size_t p = After(line, "digital output ");
  if (p == kNoPos) p = After(line, "DO ");
  if (p == kNoPos) return std::nullopt;
  DigitalOutput out;
  if (!CardAndIo(line, p, out.card, out.io)) return std::nullopt;
  if (const std::size_t f = After(line, "F=", p); f != kNoPos) {
    if (const std::optional<unsigned> word = HexAt(line, f, 4)) {
      out.haveWord = true;
      out.word = static_cast<uint16_t>(*word);
    }
  }
  return out;
}

// The key is the address in upper-case hex followed by ':'. The sixteen bytes start after the next
// ": ", one every three characters.
bool ReadPeekLine(std::string_view line, uint32_t address, uint8_t (&bytes)[16]) {
  char key[16];
  std::snprintf(key, sizeof key, "%X:", address);
  const std::size_t at = Find(line, key);
  // The address must stand alone: "1A:" inside "11A:" is another one.
  if (at == kNoPos || (at > 0 && HexAt(line, at - 1, 1))) return false;
  const std::size_t data = Find(line, ": ", at);
  if (data == kNoPos) return false;
  // The bytes are gathered in a local array and copied only when all sixteen parse, so `bytes` is
  // left untouched on failure.
  uint8_t read[16];
  for (std::size_t i = 0; i < 16; ++i) {
    const std::optional<unsigned> b = HexAt(line, data + 2 + 3 * i, 2);
    if (!b) return false;
    read[i] = static_cast<uint8_t>(*b);
  }
  std::copy(std::begin(read), std::end(read), std::begin(bytes));
  return true;
}

}  // namespace monitor
