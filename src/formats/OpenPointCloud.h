#pragma once

#include <string>

#include "formats/OpenProgress.h"
#include "scene/CloudPoints.h"
#include "scene/ScenePoint.h"

namespace stelvane {

// Reads any supported point cloud (format from content: "ply", "LASF", gzip magic; then extension),
// centred and scaled exactly as the import does for a bitmap BitmapHeight pixels high.
// Errors: EStelvaneError with "<file name>: <place>: <what>" messages; what a reader reads past
// instead of refusing goes to Warn in messages of the same form.
CloudPoints OpenCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress = {},
                      const OpenWarning& Warn = {});

// The same cloud as a point set, every point decoded.
PointSet OpenPointCloud(const std::string& FileName, int BitmapHeight, const OpenProgress& Progress = {},
                        const OpenWarning& Warn = {});

} // namespace stelvane
