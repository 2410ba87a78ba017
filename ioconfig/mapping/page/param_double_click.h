#pragma once
// The double-click on a parameter of the Mapping Edit page's left list
// (parameter-first arrangement): the IO Parameter dialog for it, then its
// value, description and, when the dialog hands back another map address,
// its mapping written as one change of the working copy.
#include <vector>

#include "ioconfig/mapping/page/later_operations.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// At most this many catalogue values are offered.
inline constexpr int kDoubleClickValues = 20;

// The catalogue's value descriptions of a parameter (the first 20, in the
// catalogue's order) and the one of its current value ("" when none).
struct OfferedValues {
  std::vector<CString> texts;
  CString choice;
};
OfferedValues DoubleClickValues(sqlite3* catalogue, const CString& ioType, const CString& version,
                                const CString& paramName, const CString& currentValue);

class ParamDoubleClickEdit final : public ParamDoubleClick {
public:
  bool OnParamDoubleClick(const PageContext& page, int row) override;
};

}  // namespace ioconfig
