#pragma once
// One field of the CSV files the program writes for people and spreadsheet
// programs (mapping exports, direct-link exports): every "()" is removed,
// and a field holding a comma, a double quote or a line break is quoted
// with its double quotes doubled, so any CSV reader gets the text back.
#include "platform/cstring.h"

CString CsvField(const CString& value);
