#pragma once

#include <string>

#include "formats/CloudCount.h"
#include "formats/OpenProgress.h"
#include "formats/PointCollector.h"
#include "scene/CloudPoints.h"
#include "scene/ScenePoint.h"

namespace stelvane {

// Reads any supported point cloud (format from content: "ply", "LASF", gzip magic; then extension),
// in its true shape for a bitmap BitmapHeight pixels high (TrueShapeAxes): X = F (x - cx),
// Y = -F (y - cy), Z = -F (z - cz), each in extended precision and rounded once.
// Errors: EStelvaneError with "<file name>: <place>: <what>" messages; what a reader reads past
// instead of refusing goes to Warn in messages of the same form.
// Keeps no more points than Limits and memory allow: a file with more gives an evenly spread
// sample of them. Count tells how many the file held and how many were kept.
CloudPoints OpenCloud(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits, CloudCount& Count,
                      const OpenProgress& Progress = {}, const OpenWarning& Warn = {});
CloudPoints OpenCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress = {},
                      const OpenWarning& Warn = {});

// The name of FileName that messages begin with: a path's file name, a web address whole.
std::string NameInMessages(const std::string& FileName);
// Inside a catch block: throws the error being handled again, named as OpenCloud names its errors.
[[noreturn]] void RethrowNamed(const std::string& FileName);

// Reads the points of FileName into Points as OpenCloud does, leaving them unfinished; throws
// without the file's name in front.
void ReadPointFile(const std::string& FileName, TPointCollector& Points, const OpenProgress& Progress = {},
                   const OpenWarning& Warn = {});

// The same clouds as point sets, every point decoded.
PointSet OpenPointCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress = {},
                        const OpenWarning& Warn = {});
PointSet OpenPointCloud(const std::string& FileName, int BitmapHeight, const OpenLimits& Limits,
                        CloudCount& Count, const OpenProgress& Progress = {}, const OpenWarning& Warn = {});

} // namespace stelvane
