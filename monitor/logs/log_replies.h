#pragma once
// Readers of what a host says about its log and of the master file's page
// lines. All of it is outside input: every reader refuses what it does not
// fully understand rather than guessing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostlogs {

constexpr std::size_t kPageLineLength = 1061;  // "%4u=" and 1056 digits
constexpr std::size_t kPageDigits = 1056;
constexpr int kDataLinesPerPage = 33;
constexpr std::size_t kDigitsPerDataLine = 32;

// The "show log info" reply from "Next Log =" on.
struct LogInfo {
  int lastPage = -1;       // last page holding data
  unsigned pageCount = 0;  // the ring's size
  int wrapped = 0;
  int totalPages = 0;      // pages the host holds
};
// The line holding "Next Log =" (anywhere in it); none when a number is
// missing or the ring size is 0 or above 4095.
std::optional<LogInfo> ParseLogInfo(std::string_view line);

// "ESN =" followed by the host's ESN: exactly 16 decimal digits (it names
// files and goes on tool command lines), else none.
std::optional<std::string> ParseHostEsn(std::string_view line);

// The page number of a line holding "Log Page ", or -1.
int ParseLogPageNumber(std::string_view line);

// A page data line: its first 32 characters, upper-case hexadecimal digits
// only (0-9, A-F), followed by nothing but blanks. False otherwise.
bool TakeDataLine(std::string_view line, std::string& digits);

uint16_t LogCrc16(const uint8_t* bytes, std::size_t length);

// A master-file line: 1061 characters, "=" as the fifth, 1056 upper-case
// hexadecimal digits, the page word and closing word differing by 0x000F,
// and the CRC of bytes 0-523 matching.
bool IsValidMasterLine(std::string_view line);
// The leading page number of a line (digits after optional blanks), -1.
int LeadingPageNumber(std::string_view line);
// "%4u=" of the page.
std::string PageLinePrefix(unsigned page);

}  // namespace hostlogs
