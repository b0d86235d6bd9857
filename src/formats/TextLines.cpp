#include "formats/TextLines.h"

namespace stelvane {

void NextLinePiece(TInputBuffer& Input, std::string_view& Piece, bool& Last) {
  if (!NextLine(Input, Piece, Last)) {
    Piece = std::string_view();
    Last = true;
  }
}

} // namespace stelvane
