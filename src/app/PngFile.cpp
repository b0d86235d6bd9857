#include "app/PngFile.h"

#include <QFile>
#include <QImageWriter>

namespace stelvane {

namespace {

[[noreturn]] void fail(const QString& FileName, const QString& Reason) {
  throw EPictureWriteError(("Cannot write the picture to '" + FileName + "': " + Reason).toStdString());
}

} // namespace

QImage PictureImage(const TBitmap& Picture) {
  QImage image(Picture.Width(), Picture.Height(), QImage::Format_RGB888);
  if (image.isNull())
    throw EOutOfMemory();
  for (int y = 0; y < Picture.Height(); ++y) {
    const TColor* source = Picture.ScanLine(y);
    uchar* dest = image.scanLine(y);
    for (int x = 0; x < Picture.Width(); ++x) {
      dest[3 * x] = uchar(source[x] >> 16);
      dest[3 * x + 1] = uchar(source[x] >> 8);
      dest[3 * x + 2] = uchar(source[x]);
    }
  }
  return image;
}

void WritePng(const QImage& Picture, const QString& FileName) {
  if (!FileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    fail(FileName, QStringLiteral("only PNG is written, so the name must end in .png (a lossy format would "
                                  "mix the two eyes' colours)"));
  const QImage image = Picture.convertToFormat(QImage::Format_RGB888);
  if (image.isNull())
    throw EOutOfMemory();
  // QFile reports the system's own reason (permission denied, no such directory, disk full).
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    fail(FileName, file.errorString());
  QImageWriter writer(&file, "png");
  const bool written = writer.write(image);
  const bool flushed = file.flush();
  if (!written || !flushed || file.error() != QFileDevice::NoError) {
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.close();
    file.remove();
    fail(FileName, reason);
  }
  file.close();
  if (file.error() != QFileDevice::NoError)
    fail(FileName, file.errorString());
}

} // namespace stelvane
