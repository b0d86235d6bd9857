#include "formats/PlyReader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "formats/BinaryLoad.h"
#include "formats/DecimalField.h"
#include "formats/FormatError.h"
#include "formats/PlyHeader.h"
#include "formats/PointCollector.h"
#include "formats/PointLook.h"

namespace stelvane {

namespace {

using TLoad = double (*)(const char*);

template <std::endian Order> TLoad loaderFor(TPlyType Type) noexcept {
  switch (Type) {
  case TPlyType::ptInt8:
    return [](const char* B) { return double(LoadValue<std::int8_t, Order>(B)); };
  case TPlyType::ptUint8:
    return [](const char* B) { return double(LoadValue<std::uint8_t, Order>(B)); };
  case TPlyType::ptInt16:
    return [](const char* B) { return double(LoadValue<std::int16_t, Order>(B)); };
  case TPlyType::ptUint16:
    return [](const char* B) { return double(LoadValue<std::uint16_t, Order>(B)); };
  case TPlyType::ptInt32:
    return [](const char* B) { return double(LoadValue<std::int32_t, Order>(B)); };
  case TPlyType::ptUint32:
    return [](const char* B) { return double(LoadValue<std::uint32_t, Order>(B)); };
  case TPlyType::ptFloat32:
    return [](const char* B) { return double(LoadValue<float, Order>(B)); };
  case TPlyType::ptFloat64:
    return [](const char* B) { return LoadValue<double, Order>(B); };
  }
  return nullptr;
}

std::string numberText(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", Value);
  return text;
}

bool isWhite(char C) noexcept {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// The vertex properties the scene reads, in the order of a record's values.
enum TSlot : int { slX, slY, slZ, slRed, slGreen, slBlue, slIntensity, slClass, slCount };
constexpr std::size_t absent = std::numeric_limits<std::size_t>::max();

// Colour channels under the names writers give them, the first complete set counting.
constexpr const char* colourNames[][3] = {
    {"red", "green", "blue"}, {"diffuse_red", "diffuse_green", "diffuse_blue"}, {"r", "g", "b"}};
constexpr const char* intensityNames[] = {"intensity", "scalar_intensity"};
constexpr const char* classNames[] = {"classification", "scalar_classification", "class", "scalar_class"};

// Writers differ in case ("Intensity", "scalar_Classification"), so look names match without it.
bool sameName(std::string_view Name, std::string_view Wanted) noexcept {
  return std::equal(Name.begin(), Name.end(), Wanted.begin(), Wanted.end(),
                    [](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == B; });
}

bool isFloat(TPlyType Type) noexcept {
  return Type == TPlyType::ptFloat32 || Type == TPlyType::ptFloat64;
}

// A colour channel in 8 bits: unsigned bytes as they are, 16 bits scaled down, fractions 0..1
// scaled up, other whole numbers limited to 0..255.
std::uint16_t colourOf(TPlyType Type, double Value) noexcept {
  if (isFloat(Type))
    return FractionColour(Value);
  if (Type == TPlyType::ptUint16)
    return TPointCollector::Narrow(ClampedWhole<std::uint16_t>(Value, 65535));
  return ClampedWhole<std::uint16_t>(Value, 255);
}

// Whole intensities limited to 16 bits; fractional ones coded in their order. False for NaN,
// which is no intensity.
// A conversion (Whole) keeps fractional ones as the nearest whole number, as LAS holds them.
bool intensityOf(TPlyType Type, double Value, bool Whole, std::uint16_t& Intensity) noexcept {
  if (!isFloat(Type)) {
    Intensity = ClampedWhole<std::uint16_t>(Value, 65535);
    return true;
  }
  if (Value != Value)
    return false;
  Intensity = Whole ? RoundedWhole<std::uint16_t>(Value, 65535) : IntensityCode(Value);
  return true;
}

// A class as LAS holds it: the nearest whole number limited to 0..255. False for NaN.
bool classOf(double Value, std::uint8_t& Class) noexcept {
  if (Value != Value)
    return false;
  Class = RoundedWhole<std::uint8_t>(Value, 255);
  return true;
}

class TPlyReader {
public:
  TPlyReader(TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points, const OpenWarning& Warn)
      : input(Input), size(Size), points(Points), header(ReadPlyHeader(Input, Warn)) {}

  void Read() {
    const auto vertex = std::find_if(header.Elements.begin(), header.Elements.end(),
                                     [](const TPlyElement& E) { return E.Name == "vertex"; });
    if (vertex == header.Elements.end())
      throw EFormatError("the file has no vertex element");
    findCoordinates(*vertex);
    findLook(*vertex);
    for (auto element = header.Elements.begin(); element != vertex; ++element)
      skipElement(*element);
    readVertices(*vertex);
    // Faces and any other elements after the vertices hold nothing we show.
  }

private:
  bool binary() const noexcept { return header.Format != TPlyFormat::pfAscii; }
  bool bigEndian() const noexcept { return header.Format == TPlyFormat::pfBinaryBigEndian; }

  void findCoordinates(const TPlyElement& Vertex) {
    const char* names[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
      const auto found = std::find_if(Vertex.Properties.begin(), Vertex.Properties.end(),
                                      [&](const TPlyProperty& P) { return P.Name == names[axis]; });
      if (found == Vertex.Properties.end())
        throw EFormatError(std::string("the vertex element has no '") + names[axis] + "' property");
      if (found->IsList)
        throw EFormatError(std::string("the vertex property '") + names[axis] + "' is a list");
      slot[axis] = static_cast<std::size_t>(found - Vertex.Properties.begin());
    }
  }

  // The colour and intensity properties, when the vertex has them; lists are not taken for them.
  void findLook(const TPlyElement& Vertex) {
    const auto find = [&](const char* Name) {
      for (std::size_t p = 0; p < Vertex.Properties.size(); ++p)
        if (sameName(Vertex.Properties[p].Name, Name) && !Vertex.Properties[p].IsList)
          return p;
      return absent;
    };
    for (const auto& names : colourNames) {
      const std::size_t found[3] = {find(names[0]), find(names[1]), find(names[2])};
      if (found[0] != absent && found[1] != absent && found[2] != absent) {
        std::copy(found, found + 3, slot + slRed);
        break;
      }
    }
    for (const char* name : intensityNames)
      if ((slot[slIntensity] = find(name)) != absent)
        break;
    for (const char* name : classNames)
      if ((slot[slClass] = find(name)) != absent)
        break;
    for (int s = slRed; s < slCount; ++s)
      if (slot[s] != absent)
        type[s] = Vertex.Properties[slot[s]].Type;
    // A conversion keeps 16-bit colours whole; the picture takes them in 8 bits.
    wideColours = points.Tapped() && hasColour() && type[slRed] == TPlyType::ptUint16 &&
                  type[slGreen] == TPlyType::ptUint16 && type[slBlue] == TPlyType::ptUint16;
    if (wideColours)
      points.WideColours();
    slotOf.assign(Vertex.Properties.size(), -1);
    for (int s = 0; s < slCount; ++s)
      if (slot[s] != absent)
        slotOf[slot[s]] = static_cast<std::int8_t>(s);
  }

  bool hasColour() const noexcept { return slot[slRed] != absent; }
  bool hasIntensity() const noexcept { return slot[slIntensity] != absent; }
  bool hasClass() const noexcept { return slot[slClass] != absent; }

  // The look of a vertex from its values by slot.
  PointLook lookOf(const double (&Values)[slCount]) const noexcept {
    PointLook look;
    if (hasColour()) {
      look.Has = paColour;
      const auto channel = [&](int Slot) {
        return wideColours ? ClampedWhole<std::uint16_t>(Values[Slot], 65535)
                           : colourOf(type[Slot], Values[Slot]);
      };
      look.Red = channel(slRed);
      look.Green = channel(slGreen);
      look.Blue = channel(slBlue);
    }
    if (hasIntensity() &&
        intensityOf(type[slIntensity], Values[slIntensity], points.Tapped(), look.Intensity))
      look.Has |= paIntensity;
    if (hasClass() && classOf(Values[slClass], look.Class))
      look.Has |= paClass;
    return look;
  }

  [[noreturn]] void endsEarly(const TPlyElement& Element, std::uint64_t Index) const {
    throw EFormatError(RecordPlace(Element.Name.c_str(), Index + 1, Element.Count), "the file ends early");
  }

  // Bytes of one record of Element when it holds no list, else 0.
  static std::size_t fixedSize(const TPlyElement& Element) noexcept {
    std::size_t bytes = 0;
    for (const TPlyProperty& property : Element.Properties) {
      if (property.IsList)
        return 0;
      bytes += static_cast<std::size_t>(PlyTypeSize(property.Type));
    }
    return bytes;
  }

  void skipBytes(std::uint64_t Count, const TPlyElement& Element, std::uint64_t Index) {
    while (Count > 0) {
      if (input.Data().empty() && !input.More())
        endsEarly(Element, Index);
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(Count, input.Data().size()));
      input.Consume(step);
      Count -= step;
    }
  }

  // The next ascii token; false at the end of the data.
  bool nextToken(std::string_view& Token) {
    for (;;) {
      std::string_view data = input.Data();
      std::size_t start = 0;
      while (start < data.size() && isWhite(data[start]))
        ++start;
      input.Consume(start);
      data.remove_prefix(start);
      std::size_t end = 0;
      while (end < data.size() && !isWhite(data[end]))
        ++end;
      if (end < data.size()) {
        Token = data.substr(0, end);
        input.Consume(end);
        return true;
      }
      if (!input.More()) {
        Token = input.Data();
        if (Token.size() == TInputBuffer::Capacity)
          throw EFormatError("a value is longer than " + std::to_string(TInputBuffer::Capacity) + " bytes");
        input.Consume(Token.size());
        return !Token.empty();
      }
    }
  }

  // The length of a list: a whole number, not negative.
  std::uint64_t listLength(const TPlyProperty& Property, const TPlyElement& Element, std::uint64_t Index) {
    double length;
    if (binary()) {
      const auto bytes = static_cast<std::size_t>(PlyTypeSize(Property.CountType));
      if (!input.Fill(bytes))
        endsEarly(Element, Index);
      length = (bigEndian() ? loaderFor<std::endian::big>(Property.CountType)
                            : loaderFor<std::endian::little>(Property.CountType))(input.Data().data());
      input.Consume(bytes);
    } else {
      length = asciiValue(Element, Index);
    }
    if (!(length >= 0) || length != static_cast<double>(static_cast<std::uint64_t>(length)))
      throw EFormatError(RecordPlace(Element.Name.c_str(), Index + 1, Element.Count),
                         "invalid list length " + numberText(length));
    return static_cast<std::uint64_t>(length);
  }

  double asciiValue(const TPlyElement& Element, std::uint64_t Index) {
    std::string_view token;
    if (!nextToken(token))
      endsEarly(Element, Index);
    double value;
    if (token.size() == 3 && (token[0] | 0x20) == 'n' && (token[1] | 0x20) == 'a' && (token[2] | 0x20) == 'n')
      return std::numeric_limits<double>::quiet_NaN();
    const TDecimalScan scan = ScanDecimal(token.data(), token.data() + token.size(), '.');
    if (!scan.Valid || scan.End != token.data() + token.size() ||
        DecimalToDouble(scan, token.data(), '.', value) != TDecimalValue::dvNumber)
      throw EFormatError(RecordPlace(Element.Name.c_str(), Index + 1, Element.Count),
                         QuoteText(token) + " is not a number");
    return value;
  }

  // One record of any element, the values the scene reads into Values by slot when it is the
  // vertex element.
  void walkRecord(const TPlyElement& Element, std::uint64_t Index, double* Values) {
    for (std::size_t p = 0; p < Element.Properties.size(); ++p) {
      const TPlyProperty& property = Element.Properties[p];
      const int axis = Values == nullptr ? -1 : slotOf[p];
      if (property.IsList) {
        const std::uint64_t length = listLength(property, Element, Index);
        if (binary()) {
          skipBytes(length * static_cast<std::uint64_t>(PlyTypeSize(property.Type)), Element, Index);
        } else {
          std::string_view token;
          for (std::uint64_t item = 0; item < length; ++item)
            if (!nextToken(token))
              endsEarly(Element, Index);
        }
      } else if (!binary()) {
        if (axis >= 0) {
          Values[axis] = asciiValue(Element, Index);
        } else {
          std::string_view token;
          if (!nextToken(token))
            endsEarly(Element, Index);
        }
      } else {
        const auto bytes = static_cast<std::size_t>(PlyTypeSize(property.Type));
        if (!input.Fill(bytes))
          endsEarly(Element, Index);
        if (axis >= 0)
          Values[axis] = (bigEndian() ? loaderFor<std::endian::big>(property.Type)
                                      : loaderFor<std::endian::little>(property.Type))(input.Data().data());
        input.Consume(bytes);
      }
    }
  }

  void skipElement(const TPlyElement& Element) {
    if (Element.Properties.empty())
      return; // its records take no bytes, however many it claims
    const std::size_t fixed = binary() ? fixedSize(Element) : 0;
    if (fixed > 0) {
      const std::uint64_t available = std::numeric_limits<std::uint64_t>::max() / fixed;
      if (Element.Count > available)
        endsEarly(Element, 0);
      for (std::uint64_t done = 0; done < Element.Count;) {
        if (input.Data().size() < fixed && !input.Fill(fixed))
          endsEarly(Element, done);
        const std::uint64_t step = std::min<std::uint64_t>(Element.Count - done, input.Data().size() / fixed);
        input.Consume(static_cast<std::size_t>(step * fixed));
        done += step;
      }
      return;
    }
    for (std::uint64_t index = 0; index < Element.Count; ++index)
      walkRecord(Element, index, nullptr);
  }

  // Inline: called out of line, with the look in memory, a vertex cost half as much again.
  [[gnu::always_inline]] void store(const double* Values, const PointLook& Look, const TPlyElement& Vertex,
                                    std::uint64_t Index) {
    if (!points.Add(Values[0], Values[1], Values[2], Look))
      throw EFormatError(RecordPlace("vertex", Index + 1, Vertex.Count), "a coordinate is infinite");
  }

  void readVertices(const TPlyElement& Vertex) {
    const std::size_t fixed = binary() ? fixedSize(Vertex) : 0;
    // A header may claim more than the file holds: room for no more than the rest could hold.
    const std::uint64_t perVertex = fixed > 0 ? fixed : 2 * Vertex.Properties.size();
    const std::uint64_t rest = size.Most - std::min(size.Most, input.Consumed());
    points.Expect(Vertex.Count, rest / perVertex + 1);
    if (fixed > TInputBuffer::Capacity)
      throw EFormatError("a vertex record is longer than " + std::to_string(TInputBuffer::Capacity) +
                         " bytes");
    if (fixed == 0) {
      double values[slCount];
      for (std::uint64_t index = 0; index < Vertex.Count; ++index) {
        walkRecord(Vertex, index, values);
        store(values, lookOf(values), Vertex, index);
      }
    } else if (bigEndian()) {
      readFixed<std::endian::big>(Vertex, fixed);
    } else {
      readFixed<std::endian::little>(Vertex, fixed);
    }
  }

  // Binary vertices without lists, straight from the window; the usual float and double
  // layouts get their own loops, others load through a function per coordinate.
  template <std::endian Order> void readFixed(const TPlyElement& Vertex, std::size_t Fixed) {
    std::size_t offset[slCount] = {};
    for (int s = 0; s < slCount; ++s)
      for (std::size_t p = 0; slot[s] != absent && p < slot[s]; ++p)
        offset[s] += static_cast<std::size_t>(PlyTypeSize(Vertex.Properties[p].Type));
    for (int axis = 0; axis < 3; ++axis)
      type[axis] = Vertex.Properties[slot[axis]].Type;
    const bool same = type[0] == type[1] && type[1] == type[2];
    if (same && type[0] == TPlyType::ptFloat32)
      return withLook<Order>(Vertex, Fixed, offset, [&](const char* R, double(&V)[3]) {
        for (int axis = 0; axis < 3; ++axis)
          V[axis] = LoadValue<float, Order>(R + offset[axis]);
      });
    if (same && type[0] == TPlyType::ptFloat64)
      return withLook<Order>(Vertex, Fixed, offset, [&](const char* R, double(&V)[3]) {
        for (int axis = 0; axis < 3; ++axis)
          V[axis] = LoadValue<double, Order>(R + offset[axis]);
      });
    const TLoad load[3] = {loaderFor<Order>(type[0]), loaderFor<Order>(type[1]), loaderFor<Order>(type[2])};
    withLook<Order>(Vertex, Fixed, offset, [&](const char* R, double(&V)[3]) {
      for (int axis = 0; axis < 3; ++axis)
        V[axis] = load[axis](R + offset[axis]);
    });
  }

  // The coordinates as LoadXyz loads them, with the vertex's look: none, colours of a byte
  // each (the layout of most writers), or any types through a function per value.
  template <std::endian Order, typename TLoadXyz>
  void withLook(const TPlyElement& Vertex, std::size_t Fixed, const std::size_t (&Offset)[slCount],
                const TLoadXyz& LoadXyz) {
    if (!hasColour() && !hasIntensity() && !hasClass())
      return readRecords(Vertex, Fixed, LoadXyz, [](const char*) { return PointLook{}; });
    const bool byteColours = hasColour() && type[slRed] == TPlyType::ptUint8 &&
                             type[slGreen] == TPlyType::ptUint8 && type[slBlue] == TPlyType::ptUint8;
    if (byteColours && !hasIntensity() && !hasClass())
      return readRecords(Vertex, Fixed, LoadXyz, [&](const char* R) {
        PointLook look;
        look.Has = paColour;
        look.Red = static_cast<std::uint8_t>(R[Offset[slRed]]);
        look.Green = static_cast<std::uint8_t>(R[Offset[slGreen]]);
        look.Blue = static_cast<std::uint8_t>(R[Offset[slBlue]]);
        return look;
      });
    TLoad load[slCount] = {};
    for (int s = slRed; s < slCount; ++s)
      if (slot[s] != absent)
        load[s] = loaderFor<Order>(type[s]);
    readRecords(Vertex, Fixed, LoadXyz, [&](const char* R) {
      double values[slCount];
      for (int s = slRed; s < slCount; ++s)
        if (load[s] != nullptr)
          values[s] = load[s](R + Offset[s]);
      return lookOf(values);
    });
  }

  template <typename TLoadXyz, typename TLoadLook>
  void readRecords(const TPlyElement& Vertex, std::size_t Fixed, const TLoadXyz& LoadXyz,
                   const TLoadLook& LoadLook) {
    double values[3];
    for (std::uint64_t done = 0; done < Vertex.Count;) {
      if (input.Data().size() < Fixed && !input.Fill(Fixed))
        endsEarly(Vertex, done);
      const std::string_view data = input.Data();
      const std::uint64_t step = std::min<std::uint64_t>(Vertex.Count - done, data.size() / Fixed);
      const char* record = data.data();
      for (std::uint64_t i = 0; i < step; ++i, record += Fixed) {
        LoadXyz(record, values);
        store(values, LoadLook(record), Vertex, done + i);
      }
      input.Consume(static_cast<std::size_t>(step * Fixed));
      done += step;
    }
  }

  TInputBuffer& input;
  const TSourceSize size;
  TPointCollector& points;
  TPlyHeader header;
  // Property indices in the vertex element by slot (absent when it has none), their types, and
  // each property's slot (-1: not read).
  std::size_t slot[slCount] = {0, 0, 0, absent, absent, absent, absent, absent};
  TPlyType type[slCount] = {};
  std::vector<std::int8_t> slotOf;
  bool wideColours = false; // 16-bit colours handed on as they are
};

} // namespace

void ReadPly(TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points, const OpenWarning& Warn) {
  TPlyReader(Input, Size, Points, Warn).Read();
}

} // namespace stelvane
