#include "formats/TextLines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/ByteSource.h"
#include "formats/InputBuffer.h"

namespace stelvane {
namespace {

constexpr std::size_t capacity = TInputBuffer::Capacity;

// Bytes of a string handed out at most Chunk at a time, as a pipe may hand them.
class TChunkSource : public TByteSource {
public:
  TChunkSource(std::string Text, std::size_t Chunk) : text(std::move(Text)), chunk(Chunk) {}
  std::size_t Read(char* Into, std::size_t Most) override {
    const std::size_t count = std::min({Most, chunk, text.size() - at});
    std::memcpy(Into, text.data() + at, count);
    at += count;
    return count;
  }

private:
  std::string text;
  std::size_t chunk;
  std::size_t at = 0;
};

// One line or piece as handed out, and whether it ended its line.
struct TPiece {
  std::string Text;
  bool Ends;
  bool operator==(const TPiece&) const = default;
};

void PrintTo(const TPiece& Piece, std::ostream* Out) {
  *Out << "{" << Piece.Text.size() << " bytes starting '" << Piece.Text.substr(0, 8) << "', "
       << (Piece.Ends ? "ends" : "goes on") << "}";
}

std::vector<TPiece> readAll(const std::string& Text, std::size_t Chunk) {
  TChunkSource source(Text, Chunk);
  TInputBuffer input(source);
  std::vector<TPiece> pieces;
  std::string_view line;
  bool ends = false;
  while (NextLine(input, line, ends)) {
    pieces.push_back({std::string(line), ends});
    while (!ends) {
      NextLinePiece(input, line, ends);
      pieces.push_back({std::string(line), ends});
    }
  }
  return pieces;
}

TEST(TextLinesTest, LinesAndPiecesWhateverTheReadsHandOut) {
  const std::string full(capacity, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::vector<TPiece> pieces;
  } const cases[] = {
      {"no data", "", {}},
      {"last line without its line feed", "a\nb", {{"a", true}, {"b", true}}},
      {"carriage returns stay, empty lines count",
       "a\r\n\n\rb\n",
       {{"a\r", true}, {"", true}, {"\rb", true}}},
      {"the longest whole line",
       std::string(capacity - 1, 'x') + "\nz",
       {{std::string(capacity - 1, 'x'), true}, {"z", true}}},
      {"a full window at the end of the data", full, {{full, false}, {"", true}}},
      {"a full window before the line feed", full + "\nz", {{full, false}, {"", true}, {"z", true}}},
      {"a line over two windows",
       full + full + "yy\nz",
       {{full, false}, {full, false}, {"yy", true}, {"z", true}}},
  };
  for (const auto& c : cases)
    for (const std::size_t chunk : {std::size_t(1), std::size_t(3), capacity}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
      EXPECT_EQ(readAll(c.text, chunk), c.pieces);
    }
}

} // namespace
} // namespace stelvane
