#pragma once
// What the catalogue says about the host parameters of one bus type: a
// parameter's kind, its options in their order, its range, step and default
// on that bus (HostBusView; a parameter the bus lacks has no row), and
// which parameters are shared by all of a system's bus rows.
#include <string>
#include <vector>

struct sqlite3;

namespace ioconfig {

struct BusRange {
  bool present = false;  // the bus has a catalogue row for the parameter
  int minimum = 0;
  int maximum = 0;
  int step = 0;
  int defaultValue = 0;     // the default as a number (0 for a text)
  std::string defaultText;  // "" without a row or without a default
};

class HostCatalogue {
public:
  HostCatalogue(sqlite3* catalogue, std::string busType);

  const std::string& BusType() const { return busType_; }
  // "MinMax" or "Option" ("" when the catalogue lacks the parameter).
  std::string Type(const std::string& param) const;
  bool IsMinMax(const std::string& param) const;
  std::vector<std::string> Options(const std::string& param) const;
  BusRange Range(const std::string& param) const;
  // The parameters with Global = 1, in the catalogue's order.
  std::vector<std::string> GlobalParams() const;

private:
  sqlite3* db_;
  std::string busType_;
};

}  // namespace ioconfig
