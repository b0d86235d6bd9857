#pragma once

#include <string_view>

#include "formats/InputBuffer.h"

namespace stelvane {

// The next line of Input without its line feed (a carriage return before it stays in it), and
// consumed; false at the end of the data. A line the window cannot hold comes in pieces: Whole
// is then false, Line is its first piece and NextLinePiece gives the others. Line stays valid
// until Input reads again.
bool NextLine(TInputBuffer& Input, std::string_view& Line, bool& Whole);

// The next piece of a line that NextLine gave in pieces; Last is true for its last piece.
void NextLinePiece(TInputBuffer& Input, std::string_view& Piece, bool& Last);

} // namespace stelvane
