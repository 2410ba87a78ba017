#pragma once
// The page's operations that come with later work, reached through
// interfaces: range map and range unmap, the direct-link lists and links of
// the "Direct IO" range, and the double-click on a parameter of the left
// list. The stand-ins here do nothing, so the page works in every mode
// without the operations a caller leaves out.
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

class RangeMapOperations {
public:
  virtual ~RangeMapOperations() = default;
  // The Range Map and Range Unmap radios' modes, entered after a rebuild.
  virtual void OnRangeMapMode(const PageContext& page) = 0;
  virtual void OnRangeUnmapMode(const PageContext& page) = 0;
  // 0 or below: the start is accepted (minus the parameters' count); 1 no
  // consecutive room; 32600 a misaligned start; other values refuse silently.
  virtual int PrepareRangeMap(const PageContext& page) = 0;
  virtual void RangeMapApply(const PageContext& page, int count) = 0;
  virtual int PrepareRangeUnmap(const PageContext& page) = 0;  // 0 goes on
  virtual void RangeUnmapApply(const PageContext& page) = 0;
};

class DirectLinkOperations {
public:
  virtual ~DirectLinkOperations() = default;
  // Left lists (LIST2) of the "Direct IO" range.
  virtual void BuildDirectOutputList(const PageContext& page) = 0;  // parameter-first
  virtual void BuildDirectInputList(const PageContext& page) = 0;   // address-first
  // Middle and right lists for the selected row.
  virtual void BuildDirectInputCandidates(const PageContext& page) = 0;  // parameter-first
  virtual void BuildDirectLinkList(const PageContext& page) = 0;
  virtual void BuildLinkedParams(const PageContext& page) = 0;
  virtual void BuildDirectOutputCandidates(const PageContext& page) = 0;
  virtual void DirectMapSelected(const PageContext& page) = 0;
  virtual void DirectUnmapSelected(const PageContext& page) = 0;
};

class ParamDoubleClick {
public:
  virtual ~ParamDoubleClick() = default;
  // Row `row` of the left list (-1 none); true when the working copy changed.
  virtual bool OnParamDoubleClick(const PageContext& page, int row) = 0;
};

// Refuses every range map silently and changes nothing.
class NoRangeMapping final : public RangeMapOperations {
public:
  void OnRangeMapMode(const PageContext&) override {}
  void OnRangeUnmapMode(const PageContext&) override {}
  int PrepareRangeMap(const PageContext&) override { return 2; }
  void RangeMapApply(const PageContext&, int) override {}
  int PrepareRangeUnmap(const PageContext&) override { return 1; }
  void RangeUnmapApply(const PageContext&) override {}
};

}  // namespace ioconfig
