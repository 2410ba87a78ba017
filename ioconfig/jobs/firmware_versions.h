#pragma once
// Units saved without a firmware version (or with the placeholder "0.1")
// get the newest release of their firmware from the catalogue.
struct sqlite3;

namespace ioconfig {

// For the system's units in the working copy whose firmware is named but
// whose version is empty or "0.1": the version of the firmware's latest
// release (by release date, then version). A firmware the catalogue does
// not know is left alone. 0, or 1 when the statement failed.
int FillMissingFirmwareVersions(sqlite3* db, int systemId);

}  // namespace ioconfig
