#pragma once
// A bitmap item's picture as an image to paint.

#include <QImage>

#include "reports/PictureBlock.h"

namespace reports::ui {

// The block's header, colour table and bits as an image; a null image when
// they do not make one.
QImage PictureImage(const PictureBlock& picture);

}  // namespace reports::ui
