#pragma once
// The settings dialogs place their controls in pixels measured on the
// classic 8-point dialog font. Widths and x positions scale by this
// platform's font (Dialog::DesignWidth) so each caption still fits; heights
// and y positions stay as designed.
namespace ui {
class Dialog;
}

namespace ioconfig::settings {

// Moves every control of the dialog's pixel template to its scaled place
// and sizes the client area the same way.
void PlaceAtDesignWidths(ui::Dialog& dialog);

}  // namespace ioconfig::settings
