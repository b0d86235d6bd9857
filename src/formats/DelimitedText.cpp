#include "formats/DelimitedText.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "formats/DecimalField.h"
#include "formats/FormatError.h"
#include "formats/QuickDecimal.h"
#include "formats/TextLines.h"

namespace stelvane {

namespace {

static_assert(TInputBuffer::Slack >= QuickDecimalSlack);

constexpr std::size_t shortestPointLine = 6; // "0 0 0" and its line feed
// Delimiters in the order they are tried on the first data line: a semicolon file holds commas
// as decimal separators, and a line of any kind may hold blanks around its fields.
constexpr char candidates[] = {'\t', ';', ',', ' '};

inline bool isBlank(char C) noexcept {
  return C == ' ' || C == '\t';
}

std::string_view trimBlanks(std::string_view Text) noexcept {
  while (!Text.empty() && isBlank(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && isBlank(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

bool isNaNText(std::string_view Text) noexcept {
  return Text.size() == 3 && (Text[0] | 0x20) == 'n' && (Text[1] | 0x20) == 'a' && (Text[2] | 0x20) == 'n';
}

// The first three fields of Line split at Delimiter (for ' ', at runs of blanks); returns how
// many there are, at most 3.
int splitFields(std::string_view Line, char Delimiter, std::string_view (&Fields)[3]) {
  int count = 0;
  if (Delimiter == ' ') {
    std::size_t i = 0;
    while (count < 3) {
      while (i < Line.size() && isBlank(Line[i]))
        ++i;
      if (i == Line.size())
        break;
      const std::size_t start = i;
      while (i < Line.size() && !isBlank(Line[i]))
        ++i;
      Fields[count++] = Line.substr(start, i - start);
    }
    return count;
  }
  std::size_t start = 0;
  while (count < 3) {
    const std::size_t stop = Line.find(Delimiter, start);
    Fields[count++] = Line.substr(start, stop == std::string_view::npos ? stop : stop - start);
    if (stop == std::string_view::npos)
      break;
    start = stop + 1;
  }
  return count;
}

enum class TFieldValue : std::uint8_t { fvNumber, fvNotANumber, fvOutOfRange };

TFieldValue readField(std::string_view Field, int DecimalChar, double& Value) {
  Field = trimBlanks(Field);
  if (isNaNText(Field)) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return TFieldValue::fvNumber;
  }
  const char* first = Field.data();
  const char* last = first + Field.size();
  const TDecimalScan scan = ScanDecimal(first, last, DecimalChar);
  if (Field.empty() || !scan.Valid || scan.End != last)
    return TFieldValue::fvNotANumber;
  return DecimalToDouble(scan, first, DecimalChar, Value) == TDecimalValue::dvNumber ? TFieldValue::fvNumber
                                                                                      : TFieldValue::fvOutOfRange;
}

class TTextReader {
public:
  TTextReader(TInputBuffer& Input, TPointCollector& Points) : input(Input), points(Points) {}

  void Read(const TSourceSize& Size) {
    expectPoints(Size);
    std::string_view line;
    for (;;) {
      if (delimiter != 0)
        readCommonLines();
      if (!nextLine(line))
        break;
      ++lineNumber;
      readLine(line);
    }
  }

private:
  // Room for the points the file will hold, judged from its first block.
  void expectPoints(const TSourceSize& Size) {
    input.Fill(TInputBuffer::Capacity);
    const std::string_view block = input.Data();
    if (Size.Expected == 0 || block.empty())
      return;
    const auto lines = static_cast<std::uint64_t>(std::count(block.begin(), block.end(), '\n')) + 1;
    const double perByte = static_cast<double>(lines) / static_cast<double>(block.size());
    const auto expected = static_cast<std::uint64_t>(perByte * static_cast<double>(Size.Expected) * 1.01) + 64;
    points.Guess(std::min(expected, Size.Most / shortestPointLine + 1));
  }

  std::string place() const { return "line " + std::to_string(lineNumber); }

  // Whole lines of the common kind straight from the window, three plain numbers each.
  void readCommonLines() {
    if (delimiter == ' ')
      readCommonLines<true>();
    else
      readCommonLines<false>();
  }

  template <bool Blanks> void readCommonLines() {
    const std::string_view data = input.Data();
    const char* next = data.data();
    const char* last = next + data.size();
    double values[3];
    while (const char* following = readCommonLine<Blanks>(next, last, delimiter, decimalChar, values)) {
      ++lineNumber;
      store(values);
      next = following;
    }
    input.Consume(static_cast<std::size_t>(next - data.data()));
  }

  // One line from C, if it is common and its line feed lies before Last: returns where the next
  // line starts, or nullptr to leave the line to readLine. Blanks: fields apart by runs of
  // blanks, else by Delimiter with optional spaces around the fields. The zero bytes after the
  // data stop every loop over blanks.
  template <bool Blanks>
  static const char* readCommonLine(const char* C, const char* Last, char Delimiter, int DecimalChar,
                                    double (&Values)[3]) {
    for (int field = 0; field < 3; ++field) {
      if constexpr (Blanks) {
        while (isBlank(*C))
          ++C;
      } else {
        while (*C == ' ')
          ++C;
      }
      C = QuickDecimal(C, Last, DecimalChar, Values[field]);
      if (C == nullptr)
        return nullptr;
      if (field < 2) {
        if constexpr (Blanks) {
          if (!isBlank(*C))
            return nullptr;
        } else {
          while (*C == ' ')
            ++C;
          if (*C != Delimiter)
            return nullptr;
          ++C;
        }
      }
    }
    const char* lineEnd = C;
    while (Blanks ? isBlank(*lineEnd) : *lineEnd == ' ')
      ++lineEnd;
    if (lineEnd >= Last)
      return nullptr;
    if (*lineEnd == '\n')
      return lineEnd + 1;
    if (*lineEnd == '\r' && lineEnd + 1 < Last && lineEnd[1] == '\n')
      return lineEnd + 2;
    if (Blanks ? lineEnd == C : *lineEnd != Delimiter)
      return nullptr;
    // Further columns: the line ends at its line feed.
    const void* feed = std::memchr(lineEnd, '\n', static_cast<std::size_t>(Last - lineEnd));
    return feed ? static_cast<const char*>(feed) + 1 : nullptr;
  }

  // The next line without its line feed; false at the end of the data.
  bool nextLine(std::string_view& Line) {
    bool whole = true;
    if (!NextLine(input, Line, whole))
      return false;
    if (!whole)
      throw EFormatError("line " + std::to_string(lineNumber + 1),
                         "the line is longer than " + std::to_string(TInputBuffer::Capacity) + " bytes");
    return true;
  }

  // Any line, by the full rules.
  void readLine(std::string_view Line) {
    if (!Line.empty() && Line.back() == '\r')
      Line.remove_suffix(1);
    if (Line.find('\0') != std::string_view::npos)
      throw EFormatError(place(), "not a text file (it holds a zero byte)");
    const std::string_view content = trimBlanks(Line);
    if (content.empty() || content.front() == '#' || content.starts_with("//"))
      return;
    if (delimiter == 0 && !findDelimiter(content))
      return; // a header line
    std::string_view fields[3];
    const int count = splitFields(content, delimiter, fields);
    if (count < 3)
      throw EFormatError(place(), "x, y and z are needed; the line holds " + std::to_string(count) +
                                      (count == 1 ? " field" : " fields"));
    double values[3];
    for (int field = 0; field < 3; ++field) {
      switch (readField(fields[field], decimalChar, values[field])) {
      case TFieldValue::fvNumber:
        break;
      case TFieldValue::fvNotANumber:
        throw EFormatError(place(), QuoteText(trimBlanks(fields[field])) + " is not a number");
      case TFieldValue::fvOutOfRange:
        throw EFormatError(place(), QuoteText(trimBlanks(fields[field])) + " is out of range");
      }
    }
    store(values);
  }

  // The first line with three fields, the first of them a number, sets the delimiter.
  bool findDelimiter(std::string_view Line) {
    for (const char candidate : candidates) {
      if (candidate != ' ' && Line.find(candidate) == std::string_view::npos)
        continue;
      std::string_view fields[3];
      const int separator = candidate == ';' ? ',' : '.';
      double value;
      if (splitFields(Line, candidate, fields) == 3 &&
          readField(fields[0], separator, value) == TFieldValue::fvNumber) {
        delimiter = candidate;
        decimalChar = separator;
        return true;
      }
    }
    return false;
  }

  void store(const double (&Values)[3]) {
    if (!points.Add(Values[0], Values[1], Values[2]))
      throw EFormatError(place(), "a coordinate is infinite");
  }

  TInputBuffer& input;
  TPointCollector& points;
  std::uint64_t lineNumber = 0;
  char delimiter = 0; // 0 until the first data line
  int decimalChar = '.';
};

} // namespace

void ReadDelimitedText(TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points) {
  TTextReader(Input, Points).Read(Size);
}

} // namespace stelvane
