/*
 * Builds the header line of each CSV file the converter writes. Headers share the nine-column unit
 * prefix, events and serial rows add the six stamp columns, and Numbered adds runs of numbered
 * columns. Each header's count then equals its k...Columns constant; for events that is 9 + 6 + 33
 * + 19 = 67.
 */
#include "tools/logcsv/csv_headers.h"

namespace logcsv {

namespace {

const char kUnitPart[] = "Host high,Host low,ExDate (ymd),ExTime (hms),Record,Error,Dump,ESN high,ESN low,";
const char kStampPart[] = "Date (ymd),Time (hms),DOW,Type,Subtype,Event,";

// Each name carries its own leading comma, so the result follows a field directly:
// Numbered("AData", 2, 4) gives ",AData 2,AData 3,AData 4", and from greater than to gives an
// empty string.
std::string Numbered(const char* name, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::string(",") + name + " " + std::to_string(i);
  return text;
}

}  // namespace

std::string MainHeader() {
  return std::string(kUnitPart) + "Din," + "Date (ymd),Time (hms),DOW,Type,Flags,Extra,TQual,FQual" +
         ",Max Flow,Total Hi,Total Lo,Diff Total,Tariff";
}

std::string RawMainHeader() {
  std::string text = std::string(kUnitPart) + "Date (ymd),Time (hms),DOW,Type,Flags,Extra,TQual,FQual";
  // Ten groups of three columns after the 17 fixed ones make the 47 columns.
  for (int i = 1; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    text += ",Max Flow " + n + ",Total Hi " + n + ",Total Lo " + n;
  }
  return text;
}

std::string EventHeader() {
  return std::string(kUnitPart) + kStampPart + "Version,Last Date,Last Time,Boots,OldCfg,NewCfg,Alive," +
         "Drops,Online,Offline,Arecs,Temp C,RSSI,RxRSSI,Vbatt,Batt State,Timestamp,State,Status,Flags,Comms," +
         "RxL,TxL1,TxL2,Lat,LatF,ID,Master,Bucket,ACode,AName,AFmt,AData" + Numbered("AData", 2, 20);
}

std::string SerialHeader() {
  return std::string(kUnitPart) + kStampPart + "Addr,CardIO,IO variety," + "Control,Function,User high,User low," +
         "ParamName,ParamType,Size,Data";
}

std::string ImportHeader() {
  return "rowid,UnitESN,CardNumber,IONumber,IOType,ParamName,ParamType,DBTime,LogTime,ParamValue,ArrayData";
}

std::string UnitEventHeader() {
  return "Event,DateTime,RSSI,RxRSSI,Vbatt,Drops,Arecs,Temp C,Online,Offline,Batt State,RxL,TxL1,TxL2,Lat,LatF";
}

std::string ProbeDataHeader() {
  return "DateTime,Len,Ser,SM1,SM2,SM3,SM4,SM5,SM6,SM7,SM8,ST1,ST2,ST3,ST4,ST5,ST6,ST7,ST8,AT,PC,BV,Rec";
}

std::string SerialDataHeader() {
  return "DateTime,Len,Card,IO,Control,Function,User high,User low,Data" + Numbered("Data", 2, kMaxSerialItemBytes);
}

}  // namespace logcsv
