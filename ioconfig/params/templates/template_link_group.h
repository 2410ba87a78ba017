#pragma once
// The "Templates" group of the IO Configuration dialog: shows the template
// an I/O is linked to, loads a template's values into the parameter list
// through the manager, links and unlinks, saves the list as a template (over
// an existing one, whose other linked I/Os take the values) and writes the
// link when OK has saved the I/O.
#include <memory>
#include <vector>

#include "ioconfig/params/io/param_rows.h"
#include "ioconfig/params/io/template_group.h"

namespace ioconfig {

struct TemplateRowsSource {
  sqlite3* user = nullptr;  // working copy, catalogue attached as SysDB
  sqlite3* catalogue = nullptr;
  int ioId = 0;
  int templateId = 0;
  CString ioTypeDescription;  // "Analog Input" gets the real value beside raw values
};
// The list rows that show a template's values for an I/O: value texts
// (descriptions, real values, bus addresses from the I/O's own 'addr'),
// units and the template's descriptions; rows whose condition fails on the
// template's own parameters are left out. None for a template that is gone.
std::vector<ParamRow> TemplateParamRows(const TemplateRowsSource& source);

std::unique_ptr<TemplateGroup> MakeTemplateGroup();

}  // namespace ioconfig
