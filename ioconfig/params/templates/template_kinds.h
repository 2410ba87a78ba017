#pragma once
// Template kinds: the (type, version, variation) triple a template is made
// for, the label a kind combo shows for it, and the table that runs parallel
// to such a combo (entry i of the combo is kind i). The table grows with the
// kinds found; there is no fixed number of them.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct TemplateKind {
  CString type;
  CString version;
  CString variation;
};

// "AI (776)", "DI (DCP)", "DO (NonDCP)", "SER_IO (BLOCK_READ1)".
CString TemplateKindLabel(const TemplateKind& kind);

// The manager's filter entry that lists every template.
constexpr const char* kAllTemplateTypes = "All types";

class TemplateKindTable {
public:
  void Clear() { entries_.clear(); }
  void Add(const CString& label, const TemplateKind& kind) { entries_.push_back({label, kind}); }
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Has(int index) const { return index >= 0 && index < Count(); }
  const CString& Label(int index) const { return entries_[static_cast<std::size_t>(index)].label; }
  const TemplateKind& Kind(int index) const { return entries_[static_cast<std::size_t>(index)].kind; }

private:
  struct Entry {
    CString label;
    TemplateKind kind;
  };
  std::vector<Entry> entries_;
};

// The kinds of a system's templates, after an "All types" entry when asked
// (the manager's combo); on the user connection.
TemplateKindTable SystemTemplateKinds(sqlite3* user, int systemId, bool withAllTypes);
// The kinds of the catalogue's templates after the entry "All" with empty
// values (the import's combo); on the user connection with SysDB attached.
TemplateKindTable CatalogueTemplateKinds(sqlite3* user);

}  // namespace ioconfig
