#pragma once
// Results of SystemCompiler::ParseConfigFile and the loader's report lines.
#include <string>

namespace sysdef {

enum ParseError : int {
  kErrCardecNoComma = -1,       // CARDEC: no comma after the card text
  kErrCardecVariant = -2,       // CARDEC: variant not in the catalogue
  kErrIoType = -3,              // IO_DEC: I/O type not in the catalogue
  kErrSysdefFormat = -4,        // SYSDEF without "FORMAT_"
  kErrNetworkId = -5,           // NETDEF/NETDEC: network id outside 2..255
  kErrNetdefComma = -6,         // NETDEF: no comma before the frequency
  kErrFrequency = -7,           // NETDEF: frequency outside 400,000,000..499,999,999
  kErrSecondNetwork = -8,       // NETDEF/NETDEC: the file already declared a network
  kErrNetworkTaken = -9,        // NETDEF: the network already has a frequency
  kErrCardCode = -10,           // CARDEC: no "CARD_", or a code not in the card kind table
  kErrAddrTarget = -11,         // ADDR: card, I/O or parameter not found
  kErrMapParameter = -12,       // mapping: parameter not found
  kErrFileOpen = -13,           // the file cannot be opened
  kErrIopval = -14,             // IOPVAL: bad I/O number or missing comma
  kErrIopmap = -15,             // IOPMAP/IOPLNK: bad I/O number or missing comma; PARMAP without a current I/O
  kErrParval = -16,             // PARVAL/IOPVAL: no current I/O, parameter not found, missing comma or value
  kErrTwoPoints = -17,          // a value with two decimal points
  kErrHostConnection = -18,     // HSTCON on a unit whose card 1 is neither a 753 nor an 848 platform
  kErrPlaybackSlot = -20,       // playback slot outside 1..48
  kErrPlaybackTaken = -21,      // playback slot already taken by an earlier file
  kErrLogMapFull = -24,         // more than 256 log-map entries in one file
  kErrMapAddress = -25,         // mapping address neither 0..60000 nor 65535 nor "fn_log_data"
  kErrLogItems = -27,           // Log( with fewer than three items
  kErrFunctionMapFull = -120,   // more than 1,000 function map entries in one load
  // Limits of the model's tables and cards, which a file copied in from
  // elsewhere can exceed.
  kErrSeventhCard = -30,        // a card numbered above 5
  kErrDataBytesFull = -31,      // more than 32 data bytes pending for one card
  kErrDesiredFull = -32,        // more than 100 desired-parameter references in one file
  kErrCardefCode = -33,         // CARDEF with a card code not in the card kind table
  kErrMapTableFull = -34,       // more than 256 mappings in one file
  kErrValueTableFull = -35,     // more than 256 values in one file
  kErrStreamFull = -36,         // declaration stream beyond 1,024 bytes, or a card of more than 64 I/Os
  kErrNoCard = -37,             // IO_DEC, IO_DAT or CRDESN without a card that takes it
  kErrDataByteWithoutSize = -38,  // IO_DAT with no variable-size parameter left to take its size
};

constexpr std::size_t kMaxPendingDataBytes = 32;
constexpr std::size_t kMaxDeclarationBytes = 1024;
constexpr std::size_t kMaxCardIos = 64;

// The loader's line for a file that did not compile: "Error %u line %u of
// %s\n" with the positive code, or "Error %u using %s\n" when no line was
// read (line 0).
std::string ParseErrorText(int code, unsigned line, const std::string& fileName);

}  // namespace sysdef
