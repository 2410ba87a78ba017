#pragma once
// The list of a system's templates as the manager and Save As show it:
// "Template Name", "Description" and "Linked IOs".
#include <vector>

#include "ioconfig/params/templates/template_lists.h"
#include "ui/report_ctrl.h"

namespace ioconfig {

void AddTemplateListColumns(ui::ReportCtrl list);
// Replaces the rows.
void ShowTemplateRows(ui::ReportCtrl list, const std::vector<TemplateRow>& rows);

}  // namespace ioconfig
