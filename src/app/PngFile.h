#pragma once

#include "common/Errors.h"
#include "raster/Bitmap.h"

#include <QImage>
#include <QString>

namespace stelvane {

// A picture that cannot be written; what() names the file and the reason.
class EPictureWriteError : public EStelvaneError {
public:
  using EStelvaneError::EStelvaneError;
};

// The picture as a 24-bit image, pixel for pixel.
QImage PictureImage(const TBitmap& Picture);

// Writes Picture as a 24-bit PNG file. Throws EPictureWriteError for a name that does not end in
// ".png" (a lossy format would blend the two eyes' colours) and, with the system's reason, for a
// file that cannot be written.
void WritePng(const QImage& Picture, const QString& FileName);

} // namespace stelvane
