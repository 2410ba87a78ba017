#pragma once
// A slider: a thumb on a horizontal track between a low and a high
// position. The user moving it raises TRBN_POSCHANGED with the new
// position in Notify::item; setting the range or position from code raises
// nothing.
//
//   ui::SliderCtrl slider(dialog.Item(3323).Widget());
//   slider.SetRange(1, count);
//   slider.SetPos(position);
#include "ui/controls.h"

namespace ui {

class SliderCtrl : public Control {
public:
  using Control::Control;
  void SetRange(int low, int high);  // no notification; the position stays within
  void SetPos(int pos);              // no notification
  int GetPos() const;
  int GetRangeMin() const;
  int GetRangeMax() const;
};

}  // namespace ui
