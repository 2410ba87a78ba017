#pragma once
// The double-click on a parameter of the Mapping Edit page's left list
// (parameter-first arrangement): the IO Parameter dialog for it, then its
// value, description and, when the dialog hands back another map address,
// its mapping written as one change of the working copy.
#include "ioconfig/mapping/later_operations.h"
#include "platform/cstring.h"

namespace ioconfig {

// At most this many catalogue values are offered.
inline constexpr int kDoubleClickValues = 20;

class ParamDoubleClickEdit final : public ParamDoubleClick {
public:
  bool OnParamDoubleClick(const PageContext& page, int row) override;
};

}  // namespace ioconfig
