/*
 * Checks that TLongPointLine, fed a line in pieces, gives the same result as ReadPointFields on
 * the whole line. outcomeOf runs either reader and turns its error into a message, so that a
 * TLineOutcome can be compared whether reading failed or not. The random lines are built from
 * randomField with fixed seeds, so that a failure can be repeated. A second test holds both
 * readers to literal error texts.
 */
#include "formats/PointFields.h"

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Errors.h"

namespace stelvane {
namespace {

// What reading one line gave: "" or the error's message, whether it held a point, the values.
struct TLineOutcome {
  std::string Message;
  bool Point = false;
  double Values[3] = {};

  bool operator==(const TLineOutcome& Other) const {
    if (Message != Other.Message || Point != Other.Point)
      return false;
    // Values count only when there is a point and no error; otherwise the array may be partly
    // filled. Comparing bits tells 0.0 from -0.0, while any two NaNs are taken as equal.
    for (int i = 0; i < 3 && Point && Message.empty(); ++i)
      if (std::bit_cast<std::uint64_t>(Values[i]) != std::bit_cast<std::uint64_t>(Other.Values[i]) &&
          !(std::isnan(Values[i]) && std::isnan(Other.Values[i])))
        return false;
    return true;
  }
};

template <typename Read> TLineOutcome outcomeOf(Read&& Reading) {
  TLineOutcome outcome;
  try {
    outcome.Point = Reading(outcome.Values);
  } catch (const EStelvaneError& error) {
    outcome.Message = error.Message();
  }
  return outcome;
}

TLineOutcome readWhole(const std::string& Line, char Separator) {
  // The view ends with the line, but PointLineSlack zero bytes follow it in the same buffer, so a
  // read a little past the end stays inside it.
  const std::string padded = Line + std::string(PointLineSlack, '\0');
  std::string scratch;
  return outcomeOf([&](double(&Values)[3]) {
    return ReadPointFields(std::string_view(padded.data(), Line.size()), Separator, scratch, Values);
  });
}

TLineOutcome readInPieces(const std::string& Line, char Separator, std::mt19937_64& Random) {
  return outcomeOf([&](double(&Values)[3]) {
    TLongPointLine line(Separator);
    // Once the line is Settled the rest is not fed; the comparison with readWhole shows that it
    // would have changed nothing. substr shortens the last piece, and an empty line reaches Finish
    // without any Feed.
    for (std::size_t at = 0; at < Line.size() && !line.Settled();) {
      const std::size_t length = 1 + Random() % (Random() % 2 ? 8 : 4000);
      line.Feed(std::string_view(Line).substr(at, length));
      at += length;
    }
    return line.Finish(Values);
  });
}

// A field as files hold them, good and bad, short and long.
std::string randomField(std::mt19937_64& Random) {
  static const char* const fields[] = {"1.5", " -2e3 ", "NaN", "nan", "", " ", "x", "+7", "1e400",
                                       "1e5000", "0.5e-330", ".", "1.2.3", "12\r3", "\t1", "4 5"};
  switch (Random() % 6) {
  case 0: // many digits: rounding needs the digits kept beyond the first 19
    return std::string(Random() % 3, ' ') + "0." + std::string(Random() % 900, '3') + "e" +
           std::to_string(int(Random() % 40) - 20);
  case 1: // a long run of blanks or zeros around a number
    return std::string(Random() % 12000, Random() % 2 ? ' ' : '0') + "42";
  case 2: // long junk: quoted in part
    return "y" + std::string(Random() % 300, 'z');
  default:
    return fields[Random() % std::size(fields)];
  }
}

// Lines long or short, with carriage returns anywhere, read in pieces as a stream gives them,
// come out as the same line read whole.
TEST(LongPointLineTest, PiecesReadAsTheWholeLine) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 8000; ++i) {
    std::string line = randomField(random);
    // With no comma the line holds no point, and beyond two the surplus commas belong to the third
    // field.
    const int commas = int(random() % 5);
    for (int c = 0; c < commas; ++c)
      line += "," + randomField(random);
    if (random() % 4 == 0)
      line += std::string(random() % 12000, random() % 2 ? ' ' : '9');
    for (int r = int(random() % 3); r > 0; --r)
      line.insert(random() % (line.size() + 1), "\r");
    const char separator = random() % 4 == 0 ? ',' : '.';
    const TLineOutcome whole = readWhole(line, separator);
    const TLineOutcome pieces = readInPieces(line, separator, random);
    ASSERT_TRUE(pieces == whole) << "line of " << line.size() << " starting '" << line.substr(0, 60)
                                 << "': '" << pieces.Message << "' against '" << whole.Message << "'";
  }
}

TEST(LongPointLineTest, ErrorsQuoteTheStartOfALongField) {
  // In the case of the long third field, 5000 sevens are too large even for extended precision,
  // which makes it a conversion error and not an overflow.
  struct Case {
    const char* name;
    std::string line;
    std::string message;
  } const cases[] = {
      {"short field whole", "abc,1,2", "'abc' is not a valid floating point value"},
      {"exactly the quoted length", std::string(MaxQuotedFieldText, 'a') + ",1,2",
       "'" + std::string(MaxQuotedFieldText, 'a') + "' is not a valid floating point value"},
      {"one more is cut", std::string(MaxQuotedFieldText + 1, 'a') + ",1,2",
       "'" + std::string(MaxQuotedFieldText, 'a') + "...' is not a valid floating point value"},
      {"a long third field", "1,2," + std::string(5000, '7'),
       "'" + std::string(MaxQuotedFieldText, '7') + "...' is not a valid floating point value"},
      {"carriage returns are not quoted", "a\rb\r,1,2", "'ab' is not a valid floating point value"},
  };
  std::mt19937_64 random(1);
  for (const Case& c : cases) {
    // Agreement alone would not notice both readers being wrong in the same way, so each is
    // compared with the literal text.
    EXPECT_EQ(readWhole(c.line, '.').Message, c.message) << c.name;
    EXPECT_EQ(readInPieces(c.line, '.', random).Message, c.message) << c.name;
  }
}

} // namespace
} // namespace stelvane
