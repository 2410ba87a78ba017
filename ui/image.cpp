/*
 * Decodes an Image's PNG bytes with Qt to give a pixmap or the picture's size.
 */
#include "ui/image.h"

#include <QPixmap>

#include "ui/internal_widgets.h"

namespace ui {

QPixmap PixmapOf(const Image& image) {
  QPixmap pixmap;
  if (!image.IsNull())
    pixmap.loadFromData(reinterpret_cast<const uchar*>(image.Png().data()), static_cast<uint>(image.Png().size()), "PNG");
  return pixmap;
}

bool ImageSize(const Image& image, int* width, int* height) {
  const QPixmap pixmap = PixmapOf(image);
  // Empty or undecodable bytes leave the pixmap null; either out pointer may be null.
  if (pixmap.isNull()) return false;
  if (width) *width = pixmap.width();
  if (height) *height = pixmap.height();
  return true;
}

}  // namespace ui
