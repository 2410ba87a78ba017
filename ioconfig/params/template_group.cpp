#include "ioconfig/params/template_group.h"

#include "ui/dialog.h"

namespace ioconfig {
namespace {

class UnlinkedTemplateGroup final : public TemplateGroup {
public:
  void ShowTemplateLink(const TemplateGroupContext& c) override {
    ui::Dialog& d = *c.dialog;
    d.SetItemText(kTemplateName, "");
    d.Button(kTemplateLink).SetCheck(false);
    for (int id : {kTemplateLink, kTemplateApplyManage, kTemplateSave}) d.Item(id).Enable(false);
    d.SetItemText(kTemplateApplyManage, "Load and Manage");
  }
  void ParametersEdited(const TemplateGroupContext& c) override { c.dialog->SetItemText(kTemplateName, ""); }
  void OnLinkClicked(const TemplateGroupContext&) override {}
  void OnApplyAndManage(const TemplateGroupContext&) override {}
  void OnSaveTemplate(const TemplateGroupContext&) override {}
  // Every I/O reads as not linked here, so writing its link would unlink the
  // ones that are: the stored TemplateID stays.
  void SaveTemplateLink(const TemplateGroupContext&) override {}
};

}  // namespace

std::unique_ptr<TemplateGroup> MakeUnlinkedTemplateGroup() { return std::make_unique<UnlinkedTemplateGroup>(); }

}  // namespace ioconfig
