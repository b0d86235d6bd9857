#include "app/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace stelvane {

namespace {

// TColor leaves the top byte 0; QImage::Format_RGB32 wants it 0xFF, so the copy sets it on the way.
void copyToImage(const TBitmap& Source, QImage& Target) {
  if (Target.width() != Source.Width() || Target.height() != Source.Height())
    Target = QImage(Source.Width(), Source.Height(), QImage::Format_RGB32);
  if (Target.isNull())
    return;
  auto* out = reinterpret_cast<std::uint32_t*>(Target.bits());
  const TColor* in = Source.Data();
  const std::size_t count = std::size_t(Source.Width()) * std::size_t(Source.Height());
  for (std::size_t i = 0; i < count; ++i)
    out[i] = in[i] | 0xFF000000u;
}

} // namespace

ImageView::ImageView(QWidget* Parent) : QWidget(Parent) {
  // The view paints every pixel itself, so Qt need not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::SetPicture(const TBitmap& Picture) {
  for (const QImage& f : frames)
    if (!f.isNull() && picture.constBits() == f.constBits())
      picture = QImage(); // a wrapped frame is not ours to write: copy into an image of our own
  copyToImage(Picture, picture);
  update();
}

void ImageView::ShowFrame(const TBitmap& Frame, std::span<const TRect> Changed) {
  const auto* bits = reinterpret_cast<const uchar*>(Frame.Data());
  QImage* wrapped = nullptr;
  for (QImage& f : frames)
    if (f.constBits() == bits && f.width() == Frame.Width() && f.height() == Frame.Height())
      wrapped = &f;
  if (!wrapped) {
    std::swap(frames[0], frames[1]);
    frames[1] = QImage(bits, Frame.Width(), Frame.Height(), Frame.Width() * int(sizeof(TColor)),
                       QImage::Format_RGB32);
    wrapped = &frames[1];
  }
  const bool sameGeometry = picture.size() == wrapped->size();
  picture = *wrapped;
  if (sameGeometry)
    updatePicture(Changed);
  else
    update();
}

// Repaints the changed rectangles where the picture is painted at its own size; a scaled picture
// is repainted whole.
void ImageView::updatePicture(std::span<const TRect> Changed) {
  const QRect target = PictureRect();
  if (target.size() != picture.size()) {
    update();
    return;
  }
  changedRects.clear();
  for (const TRect& r : Changed)
    changedRects.append(QRect(target.left() + r.Left, target.top() + r.Top, r.Right - r.Left, r.Bottom - r.Top));
  QRegion region;
  region.setRects(changedRects.constData(), int(changedRects.size()));
  update(region);
}

void ImageView::SetFitToWindow(bool On) {
  if (On == fitToWindow)
    return;
  fitToWindow = On;
  update();
}

QRect ImageView::FitCentred(QSize Picture, QSize Area, bool Enlarge) {
  QSize fitted = Picture;
  if (Enlarge || Picture.width() > Area.width() || Picture.height() > Area.height())
    fitted = Picture.scaled(Area, Qt::KeepAspectRatio);
  const int left = (Area.width() - fitted.width()) / 2;
  const int top = (Area.height() - fitted.height()) / 2;
  return QRect(QPoint(left, top), fitted);
}

void ImageView::paintEvent(QPaintEvent* /*Event*/) {
  const auto start = std::chrono::steady_clock::now();
  QPainter painter(this);
  // Nearest-neighbour scaling, also on a high-density screen: a blended pixel mixes the eyes' inks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect target = PictureRect();
  fillMargins(painter, target);
  if (!picture.isNull()) {
    if (target.size() == picture.size())
      painter.drawImage(target.topLeft(), picture);
    else
      painter.drawImage(target, picture);
  }
  paintTime += std::chrono::steady_clock::now() - start;
  ++paintCount;
}

// Only the strips around the picture get the background colour, so the picture is written once.
void ImageView::fillMargins(QPainter& Painter, const QRect& Target) {
  const QColor background = palette().color(backgroundRole());
  const QRect all = rect();
  if (Target.isEmpty()) {
    Painter.fillRect(all, background);
    return;
  }
  Painter.fillRect(QRect(all.left(), all.top(), all.width(), Target.top()), background);
  Painter.fillRect(QRect(QPoint(all.left(), Target.bottom() + 1), all.bottomRight()), background);
  Painter.fillRect(QRect(QPoint(all.left(), Target.top()), QPoint(Target.left() - 1, Target.bottom())),
                   background);
  Painter.fillRect(QRect(QPoint(Target.right() + 1, Target.top()), QPoint(all.right(), Target.bottom())),
                   background);
}

} // namespace stelvane
