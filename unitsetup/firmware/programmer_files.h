#pragma once
// The programmer files the user copies into OSRFW, read by their names:
// the product prefix, "_v" and the version digits (a Windows ".exe" suffix
// is ignored). Which product row a file belongs to, which programmers the
// folder holds, a version as text, and the file and arguments of one run.
#include <string>
#include <vector>

namespace firmware {

constexpr int kUnregisteredRow = 13;
constexpr std::size_t kMaxUnregistered = 100;
constexpr std::size_t kMaxVersionFiles = 100;

struct ProgrammerScan {
  unsigned foundMask = 0;                 // bit n: a programmer of row n
  std::vector<std::string> unregistered;  // prefixes of no row, case-insensitive order
  int initialRow = -1;                    // row of the caller's product, -1 none
  int unregisteredChoice = 0;             // index into unregistered
  bool Found(int row) const { return (foundMask >> row) & 1u; }
};

// Adds one file name to the scan; productText is the caller's product.
void ClassifyProgrammer(const std::string& fileName, const std::string& productText, ProgrammerScan& scan);
// Every file of the folder; an empty or missing folder gives an empty scan.
ProgrammerScan ListProgrammers(const std::string& folder, const std::string& productText);

// "1.98.04" from "TavixHost_v19804": the digits after the first "_v", up to
// a '.', with points set; "" without "_v".
std::string VersionFromFileName(const std::string& fileName);
// Versions of the programmers of a prefix (row: its product row), highest
// text first, without duplicates.
std::vector<std::string> ListVersions(const std::string& folder, const std::string& prefix, int row);

// The programmer's file name of a product row and version ("TavixHost_v19804.exe");
// for the unregistered row the entry is the prefix.
std::string ProgrammerFileName(const std::string& prefix, const std::string& version);

// The programmer's arguments (the file name first): -port and the port, the
// device form \\.\com3 alone for the RTU's programmer, -speed and the rate
// when there is one. portEntry is the port list's text ("com3 = ...").
std::vector<std::string> BuildProgrammerArguments(const std::string& file, const std::string& portEntry, unsigned speed);

}  // namespace firmware
