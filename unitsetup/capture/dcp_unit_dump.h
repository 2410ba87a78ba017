#pragma once
// The unit's replies the examination and download read: memory dump lines
// of "show %u" (four 16-bit words or eight bytes after "MEM %X: ") and the
// "Crc=" line after a reset. They come from outside: a line that is not
// exactly one of the two forms gives nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace capture {

// The unit's memory the structure image starts at.
constexpr unsigned kDcpImageAddress = 8704;
constexpr std::size_t kDcpImageMax = 512;
constexpr std::size_t kDcpDumpBytes = 8;

// The eight bytes of a dump line for `address`: nullopt when the line does
// not name that address, or carries anything but four words (each at most
// 0xFFFF, high byte first) or eight bytes (each at most 0xFF).
std::optional<std::array<uint8_t, kDcpDumpBytes>> ParseDumpLine(const std::string& line, unsigned address);

// The line is the unit's answer for `address` ("MEM %X: " in any case),
// whether or not its values can be read.
bool IsDumpLineFor(const std::string& line, unsigned address);

// The unit's value CRC text of a "Crc=" line: up to four characters before
// the first "(" after the line's fourth character, padded with "0" on the
// left; nullopt without such a "(".
std::optional<std::string> ParseCrcLine(const std::string& line);

}  // namespace capture
