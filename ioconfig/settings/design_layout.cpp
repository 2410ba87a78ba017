/*
 * Scales each moved control's left and right edges, and the dialog's width, through DesignWidth.
 * Tops, bottoms and the height stay as the template gives them.
 */
#include "ioconfig/settings/design_layout.h"

#include "ui/dialog.h"

namespace ioconfig::settings {

void PlaceAtDesignWidths(ui::Dialog& dialog) {
  const ui::DialogTemplate& t = dialog.Template();
  for (const ui::ControlTemplate& c : t.controls) {
    // Controls whose id IsStaticId accepts keep their template place.
    if (ui::IsStaticId(c.id)) continue;
    dialog.Item(c.id).Move(
        ui::Rect{dialog.DesignWidth(c.rect.left), c.rect.top, dialog.DesignWidth(c.rect.right), c.rect.bottom});
  }
  dialog.Resize(dialog.DesignWidth(t.width), t.height);
}

}  // namespace ioconfig::settings
