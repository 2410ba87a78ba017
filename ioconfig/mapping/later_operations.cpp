/*
 * Gives the Mapping Edit page empty direct-link lists when it has no direct links. Each
 * NoDirectLinks builder creates a list table through ListBuild with the candidate columns plus
 * Available, and passes the built row count to the view. Builders that fill two lists make two
 * tables.
 */
#include "ioconfig/mapping/later_operations.h"

#include "ioconfig/addressing/list_build.h"
#include "ioconfig/addressing/list_tables.h"

namespace ioconfig {
namespace {

// Trace number passed to every ListBuild of the empty lists.
constexpr unsigned kTrace = 71400;

void EmptyList(const PageContext& page, const char* table, MappingList list) {
  ListBuild build(page.Db().scratch, table, kCandidateColumns, kTrace);
  build.Exec(CString("ALTER TABLE main.") + table + " ADD COLUMN Available CHAR(5)");
  // Only the left list's table gets the extra Status column.
  if (list == MappingList::kLeft) build.Exec(CString("ALTER TABLE main.") + table + " ADD COLUMN Status CHAR(10)");
  const BuiltList built = build.Finish();
  // The row count comes from Finish, so the view shows whatever rows the built table holds.
  page.View().SetItemCount(list, built.rows, true);
}

}  // namespace

void NoDirectLinks::BuildDirectOutputList(const PageContext& page) { EmptyList(page, "LIST2", MappingList::kLeft); }
void NoDirectLinks::BuildDirectInputList(const PageContext& page) { EmptyList(page, "LIST2", MappingList::kLeft); }
void NoDirectLinks::BuildDirectInputCandidates(const PageContext& page) {
  EmptyList(page, "LIST3_FILTER", MappingList::kMiddle);
  EmptyList(page, "LIST4_FILTER", MappingList::kRight);
}
void NoDirectLinks::BuildLinkedParams(const PageContext& page) { EmptyList(page, "LIST3_FILTER", MappingList::kMiddle); }
void NoDirectLinks::BuildDirectOutputCandidates(const PageContext& page) {
  EmptyList(page, "LIST4_FILTER", MappingList::kRight);
}

}  // namespace ioconfig
