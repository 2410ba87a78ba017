#pragma once
// An {integer, text} pair: a row id with the name it goes by. The template
// import collects (catalogue template, name to use) pairs in it, and the
// route-table dialog keeps two of them.
#include "platform/cstring.h"

namespace configdb {

struct IdText {
  int id = 0;
  CString text;
};

}  // namespace configdb
