/*
 * Strips "()" first, so the need to quote is judged on the stripped text.
 */
#include "platform/csv_field.h"

CString CsvField(const CString& value) {
  CString text = value;
  text.Replace("()", "");
  if (text.FindOneOf(",\"\r\n") < 0) return text;
  text.Replace("\"", "\"\"");
  return "\"" + text + "\"";
}
