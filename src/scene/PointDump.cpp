#include "scene/PointDump.h"

#include "scene/Animation.h"

#include <charconv>

namespace stelvane {

namespace {

void writeSet(std::ostream& Out, const char* Name, const PointSet& Points) {
  std::string line;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const ScenePoint& p = Points[i];
    line.assign(Name);
    line += ',' + std::to_string(i) + ',' + (p.PenUp ? '1' : '0');
    for (double v : {p.X, p.Y, p.Z})
      line += ',' + DumpNumber(v);
    line += '\n';
    Out << line;
  }
}

} // namespace

std::string DumpNumber(double Value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, Value, std::chars_format::general, 17);
  return std::string(text, result.ptr);
}

void WritePointDump(std::ostream& Out, const Scene& S) {
  if (S.Cloud) { // the cloud as its view shows it
    PointSet viewed = S.Cloud->Decoded();
    const TurnAngle turn = ViewTurn(S.ViewAngle);
    for (ScenePoint& p : viewed)
      TurnPoint(p, turn.Sin, turn.Cos);
    writeSet(Out, "data", viewed);
  } else {
    writeSet(Out, "data", S.DataPoints);
  }
  writeSet(Out, "sphere", S.SpherePoints);
}

} // namespace stelvane
