#pragma once
// A dialog's template: the data a resource file would hold. Rectangles are
// in dialog units (quarter of the average character width, eighth of the
// character height of the dialog font) unless the template says pixels.
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

enum class ControlKind {
  Static,
  GroupBox,
  PushButton,
  DefPushButton,
  CheckBox,
  Radio,
  Edit,
  Combo,
  ListBox,
  ReportList,
  Tree,
  Tab,
  Progress,
  Spin,
  CheckList,  // list box with a tick per item
  Picture,    // static icon or bitmap
  Splitter,   // bar between two panes
  Slider,     // a thumb on a horizontal track (ui/slider_ctrl.h)
};

enum ControlStyle : unsigned {
  kNoStyle = 0,
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kGroup = 1u << 2,       // a radio that starts a new group
  kMultiLine = 1u << 3,   // edit
  kReadOnly = 1u << 4,    // edit
  kSorted = 1u << 5,      // combo, list box: order without regard to case
  kOwnerData = 1u << 6,   // report list: rows come from a callback
  kCenter = 1u << 7,      // static text alignment
  kRight = 1u << 8,
  kNumber = 1u << 9,      // edit: digits only
  kVScroll = 1u << 10,
  kSingleSelect = 1u << 11,  // report list
  kShowSelAlways = 1u << 12,
  kHasButtons = 1u << 13,    // tree: expand buttons and lines
  kEditable = 1u << 14,      // combo: drop-down with an edit field (CBN_EDITCHANGE)
  kEditLabels = 1u << 15,    // tree: F2 edits the selected item's label
  kDragDrop = 1u << 16,      // tree: items can be dragged onto others (TVN_BEGINDRAG, TVN_DROPITEM)
  kAutoHScroll = 1u << 17,   // multi-line edit: long lines scroll sideways; without it they wrap at words
  kPushLike = 1u << 18,      // check box: looks like a button, held down while checked
  kMultiSelect = 1u << 19,   // list box: several items selected at once (shift and control clicks)
  kNoSelection = 1u << 20,   // list box: shows its items; none can be selected
};

// Ids below 0 (and 0xFFFF) name static texts and frames that code never
// addresses; any number of controls may share them.
constexpr bool IsStaticId(int id) { return id < 0 || id == 0xFFFF; }

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string caption;
  Rect rect;  // left, top, right, bottom
  unsigned style = kNoStyle;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int fontPoints = 8;
  int width = 0;   // client size
  int height = 0;
  std::vector<ControlTemplate> controls;
  bool pixels = false;  // rectangles and size are pixels, not dialog units
  // false: a caption bar without a system menu, so no close box either; the
  // window goes only when its code ends it.
  bool systemMenu = true;
};

// What is wrong with a template, one line a fault (an id held twice); empty
// when nothing is.
std::vector<std::string> CheckTemplate(const DialogTemplate& tmpl);

// Convenience for writing templates as tables: {id, kind, caption, {l, t, w, h}}.
inline ControlTemplate Ctl(int id, ControlKind kind, std::string caption, int x, int y, int w, int h,
                           unsigned style = kNoStyle) {
  return ControlTemplate{id, kind, std::move(caption), Rect{x, y, x + w, y + h}, style};
}

// A one-line edit with its label before it: the label sits two units lower,
// so the texts of both share a baseline, and the edit starts two units after it.
inline void AddLabelledEdit(DialogTemplate& t, int labelId, std::string label, int editId, int x, int y,
                            int labelWidth, int editWidth, unsigned editStyle = kNoStyle) {
  t.controls.push_back(Ctl(labelId, ControlKind::Static, std::move(label), x, y + 2, labelWidth, 10));
  t.controls.push_back(Ctl(editId, ControlKind::Edit, "", x + labelWidth + 2, y, editWidth, 13, editStyle));
}

}  // namespace ui
