#pragma once
// The large user database of the save and preparation benchmarks: MODBUS
// systems of a base unit and its remotes, each unit with one card, I/Os on
// it and parameters on them (by default 20 systems x 250 units x 10 I/Os x
// 20 parameters, about a million parameter rows). It is written once into a
// template file beside a catalogue that holds the tests' card rows, so that
// every unit already has every catalogue I/O; a bench copies the template
// wherever it works on it.
#include <sqlite3.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace benchsupport {

// Runs setup SQL; a failure is printed with its statement, so that a bench
// on a broken setup shows why its figures are off.
void Exec(sqlite3* db, const std::string& sql);
// The numbers 0 to count - 1 as the table n(i), to stand before a SELECT.
std::string Series(int count);

struct LargeUserDbShape {
  int systems = 20;
  int unitsPerSystem = 250;
  int iosPerUnit = 10;
  int paramsPerIo = 20;
  // The remotes name their system's base unit as their parent.
  bool remotesUnderBase = false;
  // The first I/O of each system is an INFORMATION I/O.
  bool informationIo = false;
  // The DBHistory rows, as the tuples after VALUES.
  std::string history;
};

struct LargeUserDb {
  explicit LargeUserDb(const LargeUserDbShape& shape);

  testsupport::TempFolder home;  // also CORVANE_HOME from here on
  std::string catalogueImage;
  std::string templatePath;
  std::string userPath;  // the tool's user database file, not written yet
};

}  // namespace benchsupport
