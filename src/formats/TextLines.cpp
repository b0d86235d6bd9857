#include "formats/TextLines.h"

#include <cstring>

namespace stelvane {

bool NextLine(TInputBuffer& Input, std::string_view& Line, bool& Whole) {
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

void NextLinePiece(TInputBuffer& Input, std::string_view& Piece, bool& Last) {
  if (!NextLine(Input, Piece, Last)) {
    Piece = std::string_view();
    Last = true;
  }
}

} // namespace stelvane
