#include "scene/Generators.h"

#include <cmath>
#include <numbers>

namespace stelvane {

namespace {

double randomCoordinate(RandomSource& Random, int HalfRange) {
  return double(Random.Random(2 * HalfRange + 1) - HalfRange);
}

// A point at polar angle Polar and longitude Longitude (degrees) on a sphere of radius R.
ScenePoint spherePoint(bool PenUp, double Longitude, double Polar, int R) {
  const double a = Longitude * std::numbers::pi / 180, b = Polar * std::numbers::pi / 180;
  return ScenePoint{PenUp, std::sin(a) * R * std::sin(b), std::cos(a) * R * std::sin(b), std::cos(b) * R};
}

} // namespace

void AddRandomData(PointSet& DataPoints, RandomSource& Random) {
  DataPoints.resize(100);
  for (ScenePoint& p : DataPoints) {
    p.X = randomCoordinate(Random, 250);
    p.Y = randomCoordinate(Random, 250);
    p.Z = randomCoordinate(Random, 250);
  }
}

void CreateUnitSphere(PointSet& SpherePoints, int BitmapHeight) {
  SpherePoints.clear();
  const int r = BitmapHeight * 9 / 20;
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 30; ++j)
      SpherePoints.push_back(spherePoint(j == 0, 45.0 * i, 6.0 * j, r));
  for (int i = 2; i <= 6; ++i)
    for (int j = 0; j <= 60; ++j)
      SpherePoints.push_back(spherePoint(j == 0, 6.0 * j, 22.5 * i, r));
}

void AddSpherePoints(PointSet& SpherePoints, int Count, RandomSource& Random) {
  for (int added = 0; added < Count;) {
    const double x = randomCoordinate(Random, 100);
    const double y = randomCoordinate(Random, 100);
    const double z = randomCoordinate(Random, 100);
    const double r = std::sqrt(x * x + y * y + z * z);
    if (r < 1 || r > 100)
      continue;
    SpherePoints.push_back(ScenePoint{0, x / r * 250, y / r * 250, z / r * 250});
    ++added;
  }
}

} // namespace stelvane
