#pragma once
// Working copies: each permanent table of a user database has a copy named
// "Temp" + name in the same file, which every edit changes; saving copies it
// back. ID is a row number only and is never copied, so the receiving table
// numbers its rows afresh; the model's own key columns travel unchanged.
#include <atomic>

struct sqlite3;

namespace configdb {

// Names the copy step in error messages: callers set the step number (units
// digit) before a series of copies; every CopyTableToTemp adds 10.
extern std::atomic<unsigned> CopyStepMarker;

// Trace numbers of the steps of CopyTableToTemp, reported as the error code
// so the report shows which step failed.
constexpr unsigned kTraceCopyColumns = 10301;
constexpr unsigned kTraceCopyCreate = 10302;
constexpr unsigned kTraceCopyDelete = 10303;
constexpr unsigned kTraceCopyInsert = 10304;

// Makes (or empties) Temp<table> on `destination` with the columns and
// declared types `source` shows for <table>, then with copyRows copies the
// rows as `destination` sees <table>. 0 success; 1 failure, already rolled
// back and reported. Inside a transaction of the caller's the copy is a part
// of it, undone alone on failure and written when the caller commits.
int CopyTableToTemp(sqlite3* source, sqlite3* destination, const char* table, bool copyRows);

// Replaces the rows of <table> with those of Temp<table> (columns of the
// permanent table, ID left out), inside the caller's transaction. 0 or 1;
// neither rolled back nor reported.
int CopyTempToTable(sqlite3* db, const char* table);

// Gives the 29 working copies of an export database their permanent names,
// dropping first any index made on them (an exported file has the schema of
// a user database); the number of renames and drops that failed.
int RenameTempTables(sqlite3* db);

// Drops every index made on a working copy (the mapping lists and the
// lookups of long edits make them; none belongs to a user database's
// schema), so that no saved or exported file carries one; the number of
// drops that failed.
int DropWorkingCopyIndexes(sqlite3* db);

// Working copies of the extra tables an import reads; the number of tables
// whose copy failed.
int CopyExtraTablesToTemp(sqlite3* db);

}  // namespace configdb
