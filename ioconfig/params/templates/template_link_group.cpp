// The IO Configuration dialog's "Templates" group: load, link, save as a template (template_link_group.h).
#include "ioconfig/params/templates/template_link_group.h"

#include <cstdlib>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/params/io/io_configuration_dlg.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_lookups.h"
#include "ioconfig/params/templates/template_lists.h"
#include "ioconfig/params/templates/template_manager_dlg.h"
#include "ioconfig/params/templates/template_save_as_dlg.h"
#include "ioconfig/params/templates/template_writes.h"
#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 29240;

// A template's real values follow the port configuration the list already
// shows, else the one the template stores.
CString TemplatePortConfig(const std::vector<ParamRow>& rows, const CString& stored) {
  // Only rows already built count, so a port_cfg row affects the rows after it; before it the
  // stored value is used. The name match ignores case.
  for (const ParamRow& row : rows) {
    if (row.name.EqualsNoCase("port_cfg")) return row.value;
  }
  return stored;
}

class LinkedTemplateGroup final : public TemplateGroup {
public:
  // While linked, the list and Load and Manage are disabled so the shown values cannot drift from
  // the template.
  void ShowTemplateLink(const TemplateGroupContext& c) override {
    const TemplateLink link = LinkedTemplateOf(c.user, c.ioId);
    if (link.templateId != 0) {
      templateId_ = link.templateId;
      c.dialog->SetItemText(kTemplateName, link.name.str());
      SetState(c, {.linkTicked = true, .linkEnabled = true, .manageEnabled = false, .listEnabled = false});
    } else {
      c.dialog->SetItemText(kTemplateName, "");
      SetState(c, {.linkTicked = false, .linkEnabled = false, .manageEnabled = true, .listEnabled = true});
    }
    // Save stays disabled until ParametersEdited runs.
    c.dialog->Item(kTemplateSave).Enable(false);
    c.dialog->SetItemText(kTemplateApplyManage, "Load and Manage");
  }

  // Any edit breaks the link: templateId_ is cleared, so OK would write no link, and Save is
  // offered.
  void ParametersEdited(const TemplateGroupContext& c) override {
    templateId_ = 0;
    c.dialog->SetItemText(kTemplateName, "");
    SetState(c, {.linkTicked = false, .linkEnabled = false, .manageEnabled = false, .listEnabled = true});
    c.dialog->Item(kTemplateSave).Enable(true);
  }

  void OnLinkClicked(const TemplateGroupContext& c) override {
    ui::Dialog& d = *c.dialog;
    // Ticking Link with Save still enabled means unsaved edits, so the tick is undone; otherwise
    // the list and Load and Manage lock.
    if (d.Button(kTemplateLink).GetCheck()) {
      if (d.Item(kTemplateSave).IsEnabled()) {
        ui::MessageBox("Template is modified! \n You need to save template before linking", "Unsaved Template",
                       platform::kMbIconInformation, &d);
        d.Button(kTemplateLink).SetCheck(false);
      } else {
        d.Item(kIoConfigList).Enable(false);
        d.Item(kTemplateApplyManage).Enable(false);
      }
    } else {
      d.Item(kIoConfigList).Enable(true);
      d.Item(kTemplateApplyManage).Enable(true);
    }
    // The change is marked even when the tick was refused.
    c.markChanged();
  }

  void OnApplyAndManage(const TemplateGroupContext& c) override {
    ui::Dialog& d = *c.dialog;
    const int systemId = configdb::GetUnitSystemId(c.user, c.unitId);
    TemplateManagerDlg manager(&d);
    manager.systemId = systemId;
    manager.kind = {c.ioType, c.ioVersion, c.cardType};
    manager.user = c.user;
    // Load mode: the manager shows only this I/O's kind and returns a chosen name.
    manager.manageMode = false;
    if (manager.DoModal() == ui::IDOK && !manager.selectedName.IsEmpty()) {
      // The link target is resolved by name, then the list is rebuilt from that template's values.
      templateId_ = TemplateIdByName(c.user, systemId, manager.selectedName);
      *c.rows = TemplateParamRows({c.user, c.catalogue, c.ioId, templateId_, c.ioTypeDescription});
      c.showRows();
      d.SetItemText(kTemplateName, manager.selectedName.str());
      d.Item(kTemplateLink).Enable(true);
      // Link is enabled but left unticked; OnLinkClicked then sees it unticked, unlocks the list
      // and Load and Manage and marks the change.
      d.Button(kTemplateLink).SetCheck(false);
      OnLinkClicked(c);
      return;
    }
    d.SetItemText(kTemplateName, "");
    d.Button(kTemplateLink).SetCheck(false);
    d.Item(kTemplateLink).Enable(false);
    // On this path templatesChanged is only ever set, never cleared; the load path above leaves it
    // alone.
    if (manager.changed) *c.templatesChanged = true;
  }

  void OnSaveTemplate(const TemplateGroupContext& c) override {
    ui::Dialog& d = *c.dialog;
    const int systemId = configdb::GetUnitSystemId(c.user, c.unitId);
    TemplateSaveAsDlg saveAs(&d);
    saveAs.user = c.user;
    saveAs.systemId = systemId;
    saveAs.ioId = c.ioId;
    saveAs.kind = {c.ioType, c.ioVersion, c.cardType};
    if (saveAs.DoModal() != ui::IDOK) return;
    std::vector<TemplateValue> values;
    for (const ParamRow& row : *c.rows) {
      // The list shows decorated description texts; CutDecoration and ValueOfDescription turn each
      // back into the value the catalogue stores.
      values.push_back({row.name, ValueOfDescription(c.catalogue, CutDecoration(row.value), row.name), row.description});
    }
    // Update writes over the existing template found by name; any other result creates a new
    // template of this I/O's kind.
    const int errors =
        saveAs.result == kTemplateSaveUpdate
            ? UpdateTemplate(c.user, TemplateIdByName(c.user, systemId, saveAs.name), c.ioId, values)
            : CreateTemplate(c.user, {systemId, saveAs.name, saveAs.description, c.ioType, c.ioVersion, c.cardType},
                             c.ioId, values);
    // A failed write went back whole and says nothing: Save stays offered.
    *c.templatesChanged = errors == 0;
    if (errors != 0) return;
    d.Item(kTemplateSave).Enable(false);
    d.Item(kTemplateApplyManage).Enable(true);
  }

  void SaveTemplateLink(const TemplateGroupContext& c) override {
    const bool linked = c.dialog->Button(kTemplateLink).GetCheck();
    // Unticked writes 0, which unlinks; ticked writes the template last loaded, not whatever name
    // the field shows.
    ioconfig::SaveTemplateLink(c.user, c.ioId, linked ? templateId_ : 0);
  }

private:
  struct State {
    bool linkTicked;
    bool linkEnabled;
    bool manageEnabled;
    bool listEnabled;
  };
  // One call sets all four controls, so each state above is given in full.
  static void SetState(const TemplateGroupContext& c, const State& s) {
    ui::Dialog& d = *c.dialog;
    d.Button(kTemplateLink).SetCheck(s.linkTicked);
    d.Item(kTemplateLink).Enable(s.linkEnabled);
    d.Item(kTemplateApplyManage).Enable(s.manageEnabled);
    d.Item(kIoConfigList).Enable(s.listEnabled);
  }

  // What OK links the I/O to when Link is ticked.
  int templateId_ = 0;
};

}  // namespace

std::vector<ParamRow> TemplateParamRows(const TemplateRowsSource& source) {
  std::vector<ParamRow> rows;
  sqlite3* user = source.user;
  const CString stem = BusStem(BusTypeOfIo(user, source.ioId));
  // ELGAL and IVC_MUX buses skip both condition filtering and address decoration.
  const bool general = stem != "ELGAL" && stem != "IVC_MUX";
  // Fallback port configuration for rows built before any port_cfg row.
  const CString storedPortConfig = configdb::SqlQueryText(
      user, "SELECT Value FROM TempTemplateParams WHERE TemplateID = ? AND ParamName = 'port_cfg'", kTrace + 1,
      {configdb::IntToStr(source.templateId)});
  // Stays -1 until a "function" row is seen, so an "addr" row is decorated only when a function
  // row comes before it.
  int functionOffset = -1;
  for (const TemplateValueRow& r : TemplateValueRows(user, source.ioId, source.templateId)) {
    // The condition is tested on the template's own parameters (-1 as the last argument); a false
    // one drops the row.
    if (general && !r.condition.IsEmpty() && !ConditionHolds(user, r.condition, source.templateId, -1)) continue;
    ParamRow row;
    row.name = r.paramName;
    CString shown = r.templateValue;
    // Only EE-stored values the catalogue lists get a description; an empty description keeps the
    // raw value.
    if (r.storage == "EE" && CatalogueListsValue(source.catalogue, r.paramName, shown)) {
      const CString description =
          DescriptionOfValue(user, source.catalogue, shown, r.paramName, source.templateId, -1);
      if (!description.IsEmpty()) shown = description;
    }
    // The real-value suffix is added after the shown text and uses the port configuration chosen
    // as above.
    row.value = shown + RealValueSuffix(source.ioTypeDescription, row.name, shown,
                                        TemplatePortConfig(rows, storedPortConfig));
    row.description = r.templateDescription;
    if (general) {
      if (row.name.EqualsNoCase("function")) functionOffset = r.modbusOffset;
      if (row.name.EqualsNoCase("addr") && functionOffset >= 0) {
        // The I/O's own value goes through atoi, so a non-numeric one counts as 0.
        row.value = DecorateAddress(shown, std::atoi(r.ioValue.GetString()), functionOffset);
      }
    }
    CString unit = r.unit;
    // Only leading spaces are removed from the unit.
    unit.TrimLeft(" ");
    row.unit = unit;
    rows.push_back(row);
  }
  return rows;
}

std::unique_ptr<TemplateGroup> MakeTemplateGroup() { return std::make_unique<LinkedTemplateGroup>(); }

}  // namespace ioconfig
