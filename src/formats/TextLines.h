#pragma once

#include <cstring>
#include <string_view>

#include "formats/InputBuffer.h"

namespace stelvane {

// The next line of Input without its line feed (a carriage return before it stays in it), and
// consumed; false at the end of the data. A line the window cannot hold comes in pieces: Whole
// is then false, Line is its first piece and NextLinePiece gives the others. Line stays valid
// until Input reads again. Inline: called out of line, the readers' loops around it compiled to
// a few per cent more instructions per line.
inline bool NextLine(TInputBuffer& Input, std::string_view& Line, bool& Whole) {
  std::size_t searched = 0; // bytes of the window known to hold no line feed
  for (;;) {
    const std::string_view data = Input.Data();
    if (const void* feed = std::memchr(data.data() + searched, '\n', data.size() - searched)) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - data.data());
      Line = data.substr(0, length);
      Input.Consume(length + 1);
      Whole = true;
      return true;
    }
    searched = data.size();
    if (!Input.More()) {
      // Nothing more came: the data have ended, or the window is full and the line goes on.
      Line = Input.Data();
      if (Line.empty())
        return false;
      Whole = Line.size() < TInputBuffer::Capacity;
      Input.Consume(Line.size());
      return true;
    }
  }
}

// The next piece of a line that NextLine gave in pieces; Last is true for its last piece.
void NextLinePiece(TInputBuffer& Input, std::string_view& Piece, bool& Last);

} // namespace stelvane
