/*
 * Answers questions about host parameters for one bus type. Each call runs its own query on the
 * catalogue, binding the parameter name and, for Range, the bus type. Nothing is cached, so every
 * call reads the catalogue again.
 */
#include "ioconfig/settings/host_catalogue.h"

#include "configdb/sql_helpers.h"

namespace ioconfig {
namespace {
constexpr unsigned kTrace = 45100;
}

HostCatalogue::HostCatalogue(sqlite3* catalogue, std::string busType) : db_(catalogue), busType_(std::move(busType)) {}

std::string HostCatalogue::Type(const std::string& param) const {
  // PreDef is listed twice; the first row (the global one) decides.
  return configdb::SqlQueryText(db_, "SELECT Type FROM HostParams WHERE ParamName = ? ORDER BY ParamID LIMIT 1",
                                kTrace + 1, {param})
      .str();
}

// Compares without regard to case. An unknown parameter yields "" and so is not MinMax.
bool HostCatalogue::IsMinMax(const std::string& param) const { return CString(Type(param)).EqualsNoCase("MinMax"); }

std::vector<std::string> HostCatalogue::Options(const std::string& param) const {
  std::vector<std::string> options;
  configdb::SqlRows rows(db_, "SELECT Option FROM HostOptionsView WHERE ParamName = ? ORDER BY ID", kTrace + 2, {param});
  while (rows.Next()) options.push_back(rows.Text(0).str());
  return options;
}

BusRange HostCatalogue::Range(const std::string& param) const {
  BusRange range;
  configdb::SqlRows rows(db_,
                         "SELECT Minimum, Maximum, Step, [Default] FROM HostBusView WHERE ParamName = ? AND BusType = ? "
                         "ORDER BY ID LIMIT 1",
                         kTrace + 3, {param, busType_});
  // With no row for this bus, `present` stays false, the numbers stay 0 and the default text stays
  // empty.
  if (!rows.Next()) return range;
  range.present = true;
  range.minimum = rows.Int(0);
  range.maximum = rows.Int(1);
  range.step = rows.Int(2);
  range.defaultValue = rows.Int(3);
  // Int on the same column gives defaultValue, and a NULL default leaves defaultText empty.
  range.defaultText = rows.IsNull(3) ? std::string() : rows.Text(3).str();
  return range;
}

std::vector<std::string> HostCatalogue::GlobalParams() const {
  std::vector<std::string> names;
  // DISTINCT lists a parameter that has several HostParams rows only once.
  configdb::SqlRows rows(db_, "SELECT DISTINCT ParamName FROM HostParams WHERE Global = 1 ORDER BY ParamID", kTrace + 4);
  while (rows.Next()) names.push_back(rows.Text(0).str());
  return names;
}

}  // namespace ioconfig
