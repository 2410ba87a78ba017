#pragma once
// What each event record and each serial data item contributes to its row.
#include <cstddef>
#include <cstdint>
#include <string>

namespace logcsv {

class CsvRow;

// Adds the fields from the "Event" column on; false (and nothing added) for
// a unit status record of a subtype the converter does not know.
bool AddEventFields(const uint8_t* rec, CsvRow& row);

// Version text of a unit status record.
std::string VersionText(const uint8_t* rec);
// Temperature from a radio statistics byte in half degrees above -50.
std::string TemperatureText(uint8_t value);
// The detail written into the dump column of a reason event.
std::string ReasonDetail(const uint8_t* rec);

struct SerialItem {
  bool valid = false;
  unsigned address = 0, variety = 33, cardIo = 64;
  unsigned control = 0, function = 0, userHigh = 0, userLow = 0;
  const uint8_t* data = nullptr;
  std::size_t dataSize = 0;
};

// One item of a serial data block of the given kind (1 to 3), without its
// length byte.
SerialItem ReadSerialItem(uint8_t kind, const uint8_t* bytes, std::size_t length);

}  // namespace logcsv
