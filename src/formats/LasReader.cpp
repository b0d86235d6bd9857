#include "formats/LasReader.h"

#include <algorithm>

#include "formats/BinaryLoad.h"
#include "formats/FormatError.h"
#include "formats/LasHeader.h"
#include "formats/laz/LazReader.h"

namespace stelvane {

void ReadLas(TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points) {
  const TLasHeader header = ReadLasHeader(Input);
  if (header.Compressed) {
    ReadLaz(Input, header, Points);
    return;
  }
  SkipToPointData(Input, header.PointOffset);
  const std::size_t length = header.RecordLength;
  Points.Grid({TGridAxis(header.Scale[0], header.Offset[0]), TGridAxis(header.Scale[1], header.Offset[1]),
               TGridAxis(header.Scale[2], header.Offset[2])});
  // A header may claim more than the file holds: room for no more than the rest could hold.
  Points.Expect(header.Count,
                (Size.Most - std::min<std::uint64_t>(Size.Most, header.PointOffset)) / length + 1);
  const TLasFieldPlaces places = LasFieldPlaces(header.Format);
  PointLook look;
  look.Has = paIntensity | paClass;
  if (places.RgbAt != 0) {
    look.Has |= paColour;
    Points.WideColours();
  }
  for (std::uint64_t done = 0; done < header.Count;) {
    if (Input.Data().size() < length && !Input.Fill(length))
      throw EFormatError(RecordPlace("point", done + 1, header.Count), "the file ends early");
    const std::string_view data = Input.Data();
    const std::uint64_t step = std::min<std::uint64_t>(header.Count - done, data.size() / length);
    const char* record = data.data();
    for (std::uint64_t i = 0; i < step; ++i, record += length) {
      look.Intensity = LoadLittle<std::uint16_t>(record + TLasFieldPlaces::IntensityAt);
      look.Class = static_cast<std::uint8_t>(record[places.ClassAt] & places.ClassMask);
      if (places.RgbAt != 0) {
        look.Red = LoadLittle<std::uint16_t>(record + places.RgbAt);
        look.Green = LoadLittle<std::uint16_t>(record + places.RgbAt + 2);
        look.Blue = LoadLittle<std::uint16_t>(record + places.RgbAt + 4);
      }
      if (!Points.AddSteps(LoadLittle<std::int32_t>(record), LoadLittle<std::int32_t>(record + 4),
                           LoadLittle<std::int32_t>(record + 8), look))
        throw EFormatError(RecordPlace("point", done + i + 1, header.Count), "a coordinate is infinite");
    }
    Input.Consume(static_cast<std::size_t>(step * length));
    done += step;
  }
}

} // namespace stelvane
