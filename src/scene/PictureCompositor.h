#pragma once

#include "raster/Bitmap.h"
#include "raster/Rect.h"
#include "scene/InkPlane.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace stelvane {

// The colour of a pixel for each combination of eyes that inked it (index: InkPlane bits).
using InkPalette = std::array<TColor, 4>;

// Turns ink planes into 24-bit pictures, double buffered: a draw composes the back picture while
// the front one stays as it was shown, then the two swap. Only tiles that hold ink now, or held it
// in the back picture's last frame, are written, and the planes are cleared on the way, so a frame
// costs what its ink covers rather than the picture's size.
class PictureCompositor {
public:
  static constexpr int TileWidth = InkPlane::TileWidth;
  static constexpr int TileHeight = 8;

  PictureCompositor(int Width, int Height);

  int TileRows() const noexcept { return tileRows; }

  // Starts a frame in Palette. Then ComposeRows for every tile row (from any threads, each row
  // once), then Finish.
  void Begin(const InkPalette& Palette) noexcept;
  // Composes tile rows From..To-1 of the back picture from the OR of Planes, and clears them there.
  void ComposeRows(std::span<InkPlane> Planes, int From, int To) noexcept;
  // Swaps the pictures and lists what changed against the picture shown before.
  void Finish() noexcept;

  // The last finished frame.
  const TBitmap& Front() const noexcept { return pictures[front]; }
  // Rectangles, top to bottom, that cover every pixel of Front() that differs from the frame
  // before: for each band of tile rows, one from its first changed tile to its last. A window
  // system takes a few wide rectangles much faster than hundreds of small ones (under X, a
  // frame of the start scene's paint cost 28 % less so, though a little more is copied).
  const std::vector<TRect>& Changed() const noexcept { return changed; }

private:
  struct Buffer {
    bool Known = false;              // false: contents unknown, rewrite everything
    InkPalette Palette{};            // the palette it was composed in
    std::vector<std::uint8_t> Inked; // per tile: held ink
  };

  void composeTile(std::span<InkPlane> Planes, int TileX, int TileY, bool Inked) noexcept;

  int width;
  int height;
  int tileColumns;
  int tileRows;
  TBitmap pictures[2];
  Buffer buffers[2];
  int front = 0;
  InkPalette palette{};
  bool rewriteBack = true;
  bool allChanged = true;
  std::vector<std::uint8_t> tileChanged;
  std::vector<TRect> changed;
  // Four pixels' colours for each byte of a plane.
  alignas(64) std::array<std::array<TColor, 4>, 256> expand{};
};

} // namespace stelvane
