#pragma once

#include "scene/RandomSource.h"
#include "scene/ScenePoint.h"

namespace stelvane {

// "Add Random Data": DataPoints becomes exactly 100 points with whole coordinates from -250 to 250.
// Records that already existed keep their PenUp flags; new ones get PenUp 0.
void AddRandomData(PointSet& DataPoints, RandomSource& Random = ProgramRandom());

// "Create Unit Sphere": SpherePoints becomes a wireframe sphere of radius BitmapHeight * 9 div 20,
// 8 meridians of 31 points then 5 parallels of 61 points, each starting a polyline (553 points).
void CreateUnitSphere(PointSet& SpherePoints, int BitmapHeight);

// The sphere-point button: appends Count points (none if Count <= 0) on a sphere of radius 250, with
// the directions of random whole-number points of the ball of radius 100, all with PenUp 0.
void AddSpherePoints(PointSet& SpherePoints, int Count, RandomSource& Random = ProgramRandom());

} // namespace stelvane
