#pragma once
// The "Direct IO" range of the Mapping Edit page on the window: its list
// builders (ioconfig/addressing/direct/direct_link_lists.h) fed with the left
// list's selection, "<<" and ">>" as link and unlink (direct_link_command.h)
// with the selections and scroll places that follow them, and the "Show
// All Inputs" box.
#include "ioconfig/mapping/page/later_operations.h"
#include "ioconfig/mapping/page/mapping_frame.h"

namespace ioconfig {

class MappingPage;

class DirectIoLinks final : public DirectLinkOperations {
public:
  // Wires the "Show All Inputs" box of the window.
  DirectIoLinks(MappingFrame& frame, MappingPage& page);

  void BuildDirectOutputList(const PageContext& page) override;
  void BuildDirectInputList(const PageContext& page) override;
  void BuildDirectInputCandidates(const PageContext& page) override;
  void BuildDirectLinkList(const PageContext& page) override;
  void BuildLinkedParams(const PageContext& page) override;
  void BuildDirectOutputCandidates(const PageContext& page) override;
  void DirectMapSelected(const PageContext& page) override;
  void DirectUnmapSelected(const PageContext& page) override;

private:
  void OnShowAllInputs();
  int LeftRow();
  // After links changed: the left list's marks, its selection moved to
  // `leftRow`, and the other two lists built again for it.
  void AfterChange(const PageContext& page, int leftRow, int lastVisibleLeft);

  MappingFrame& frame_;
  MappingPage& page_;
};

}  // namespace ioconfig
