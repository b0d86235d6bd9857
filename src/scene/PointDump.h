#pragma once

#include "scene/Scene.h"

#include <ostream>
#include <string>

namespace stelvane {

// A coordinate as the shortest text of 17 significant digits, always with "." as decimal point.
std::string DumpNumber(double Value);

// Writes both sets as lines "set,index,penup,x,y,z": set "data" or "sphere", index from 0.
void WritePointDump(std::ostream& Out, const Scene& S);

} // namespace stelvane
