#include "scene/PictureCompositor.h"

#include <algorithm>
#include <cstring>

namespace stelvane {

namespace {

constexpr int ChunkTiles = 64; // tile columns scanned for ink at a time

std::uint32_t* planeWord(InkPlane& Plane, int Y, int TileX) noexcept {
  return Plane.Words() + Y * (Plane.Stride() / InkPlane::TileWidth) + TileX;
}

// Into[c] |= From[c] for c < Count, in blocks of fixed length that the compiler vectorizes.
void orWords(std::uint32_t* Into, const std::uint32_t* From, int Count) noexcept {
  constexpr int Block = 8;
  int c = 0;
  for (; c + Block <= Count; c += Block)
    for (int k = 0; k < Block; ++k)
      Into[c + k] |= From[c + k];
  for (; c < Count; ++c)
    Into[c] |= From[c];
}

} // namespace

PictureCompositor::PictureCompositor(int Width, int Height)
    : width(std::max(Width, 0)), height(std::max(Height, 0)),
      tileColumns((width + TileWidth - 1) / TileWidth),
      tileRows((height + TileHeight - 1) / TileHeight), pictures{TBitmap(width, height),
                                                                 TBitmap(width, height)},
      tileChanged(std::size_t(tileColumns) * std::size_t(tileRows)) {
  for (Buffer& b : buffers)
    b.Inked.assign(tileChanged.size(), 0);
  changed.reserve(std::size_t(tileRows) * std::size_t(tileColumns / 2 + 1));
}

void PictureCompositor::Begin(const InkPalette& Palette) noexcept {
  if (Palette != palette || !buffers[0].Known || !buffers[1].Known)
    for (unsigned byte = 0; byte < 256; ++byte)
      for (unsigned pixel = 0; pixel < 4; ++pixel)
        expand[byte][pixel] = Palette[(byte >> (2 * pixel)) & 3u];
  palette = Palette;
  const Buffer& back = buffers[1 - front];
  const Buffer& shown = buffers[front];
  rewriteBack = !back.Known || back.Palette != Palette;
  allChanged = !shown.Known || shown.Palette != Palette;
}

void PictureCompositor::ComposeRows(std::span<InkPlane> Planes, int From, int To) noexcept {
  Buffer& back = buffers[1 - front];
  const Buffer& shown = buffers[front];
  const std::uint8_t all = allChanged ? 1 : 0, rewrite = rewriteBack ? 1 : 0;
  for (int ty = From; ty < To; ++ty) {
    const int y0 = ty * TileHeight, y1 = std::min(y0 + TileHeight, height);
    for (int chunk = 0; chunk < tileColumns; chunk += ChunkTiles) {
      const int count = std::min(ChunkTiles, tileColumns - chunk);
      std::uint32_t ink[ChunkTiles] = {};
      for (InkPlane& plane : Planes)
        for (int y = y0; y < y1; ++y)
          orWords(ink, planeWord(plane, y, chunk), count);
      // The flags of a chunk's tiles in straight loops; only the tiles to compose take a branch.
      const std::size_t first = std::size_t(ty) * std::size_t(tileColumns) + std::size_t(chunk);
      std::uint8_t* const backInked = back.Inked.data() + first;
      const std::uint8_t* const shownInked = shown.Inked.data() + first;
      std::uint8_t* const changedNow = tileChanged.data() + first;
      std::uint8_t inked[ChunkTiles];
      for (int c = 0; c < count; ++c)
        inked[c] = ink[c] != 0;
      for (int c = 0; c < count; ++c)
        changedNow[c] = inked[c] | shownInked[c] | all;
      for (int c = 0; c < count; ++c)
        if (inked[c] | backInked[c] | rewrite)
          composeTile(Planes, chunk + c, ty, inked[c]);
      std::copy_n(inked, count, backInked);
    }
  }
}

void PictureCompositor::composeTile(std::span<InkPlane> Planes, int TileX, int TileY, bool Inked) noexcept {
  const int x0 = TileX * TileWidth, n = std::min(TileWidth, width - x0);
  const int y0 = TileY * TileHeight, rows = std::min(TileHeight, height - y0);
  TColor* out = pictures[1 - front].ScanLine(y0) + x0;
  // The planes share the picture's size, so a plane row holds one word per tile column, and one
  // offset reaches the tile's words in each.
  std::ptrdiff_t word = std::ptrdiff_t(y0) * tileColumns + TileX;
  for (int r = 0; r < rows; ++r, out += width, word += tileColumns) {
    std::uint32_t v = 0;
    if (Inked)
      for (InkPlane& plane : Planes) {
        std::uint32_t& w = plane.Words()[word];
        v |= w;
        w = 0;
      }
    if (n == TileWidth && v == 0) {
      // Most rows of a tile crossed by a line are background: no lookups for them.
      std::fill_n(out, TileWidth, palette[0]);
    } else if (n == TileWidth) {
      for (int k = 0; k < 4; ++k)
        std::memcpy(out + 4 * k, expand[(v >> (8 * k)) & 0xFFu].data(), 4 * sizeof(TColor));
    } else {
      TColor row[TileWidth];
      for (int k = 0; k < 4; ++k)
        std::memcpy(row + 4 * k, expand[(v >> (8 * k)) & 0xFFu].data(), 4 * sizeof(TColor));
      std::copy_n(row, n, out);
    }
  }
}

void PictureCompositor::Finish() noexcept {
  const int back = 1 - front;
  buffers[back].Known = true;
  buffers[back].Palette = palette;
  front = back;
  changed.clear();
  for (int ty = 0; ty < tileRows; ++ty) {
    const std::uint8_t* row = tileChanged.data() + std::size_t(ty) * std::size_t(tileColumns);
    int first = 0, last = tileColumns - 1;
    while (first <= last && !row[first])
      ++first;
    while (last > first && !row[last])
      --last;
    if (first > last)
      continue;
    const int top = ty * TileHeight;
    changed.push_back(TRect{first * TileWidth, top, std::min((last + 1) * TileWidth, width),
                            std::min(top + TileHeight, height)});
  }
}

} // namespace stelvane
