#pragma once
// Reading the window's systems list as a person reads it: a column's texts
// from the top down, and the row that shows a system's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/editor/window/io_config_ids.h"
#include "ui/dialog.h"
#include "ui/report_ctrl.h"

namespace editortest {

inline std::vector<std::string> ListColumn(ui::Dialog& d, int column) {
  ui::ReportCtrl list = d.Report(ioconfig::kSystemsList);
  std::vector<std::string> values;
  for (int row = 0; row < list.GetItemCount(); ++row) values.push_back(list.GetItemText(row, column));
  return values;
}

// -1, failing the test, when no row shows the name.
inline int RowOf(ui::Dialog& d, const std::string& name) {
  const std::vector<std::string> names = ListColumn(d, 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no row " << name;
  return -1;
}

}  // namespace editortest
