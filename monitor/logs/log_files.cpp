/*
 * Builds the path of a per-run log file in the download folder from a local time, and the header
 * line that opens an extracted log. Both format std::tm fields, adding 1900 to the year and 1 to
 * the month.
 */
#include "monitor/logs/log_files.h"

#include <cstdio>

namespace hostlogs {

std::string LogPaths::PerRun(const std::tm& t) const {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0. The stamp reads yyyymmdd_hhmmss, so the names sort
  // in time order.
  std::snprintf(name, sizeof name, "%s_%04u%02u%02u_%02u%02u%02u.txt", kBaseName, t.tm_year + 1900u,
                t.tm_mon + 1u, static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour),
                static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec));
  return Download() + "/" + name;
}

std::string HeaderLine(const std::string& unitEsn, const std::string& version, const std::tm& t) {
  char text[256];
  std::snprintf(text, sizeof text, "Logs extracted from Host %s %s starting at %02u:%02u:%02u on %04u-%02u-%02u\r\n",
                unitEsn.c_str(), version.c_str(), static_cast<unsigned>(t.tm_hour), static_cast<unsigned>(t.tm_min),
                static_cast<unsigned>(t.tm_sec), t.tm_year + 1900u, t.tm_mon + 1u, static_cast<unsigned>(t.tm_mday));
  return text;
}

}  // namespace hostlogs
