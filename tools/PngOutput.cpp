/*
 * Copies a bitmap into a 24-bit Qt image, red byte first, and saves it as PNG; an image Qt cannot
 * allocate gives false.
 */
#include "PngOutput.h"

#include <QImage>
#include <QString>

namespace stelvane {

bool WritePng(const TBitmap& Picture, const std::string& FileName) {
  QImage image(Picture.Width(), Picture.Height(), QImage::Format_RGB888);
  if (image.isNull())
    return false;
  for (int y = 0; y < Picture.Height(); ++y) {
    const TColor* source = Picture.ScanLine(y);
    // Fetched for each row, since QImage pads rows to a multiple of four bytes.
    uchar* dest = image.scanLine(y);
    for (int x = 0; x < Picture.Width(); ++x) {
      dest[3 * x] = uchar(source[x] >> 16);
      dest[3 * x + 1] = uchar(source[x] >> 8);
      dest[3 * x + 2] = uchar(source[x]);
    }
  }
  return image.save(QString::fromLocal8Bit(FileName.c_str()), "PNG");
}

} // namespace stelvane
