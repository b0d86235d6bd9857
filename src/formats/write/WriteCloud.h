#pragma once

#include <string>

#include "formats/OpenProgress.h"

namespace stelvane {

// How a point file is written.
struct TWriteOptions {
  double Scale = 0.001;  // the coordinates' step for files without LAS records (PLY, text)
  int Threads = 0;       // 0: one per core
  OpenProgress Progress; // over all passes, in bytes of the input; false cancels
};

// What an output's name asks for: LAS, LAZ or COPC (a name ending .las, .laz, .copc.laz).
enum class TWriteKind { wkLas, wkLaz, wkCopc };

// The kind of output FileName names. Throws EStelvaneError for any other ending.
TWriteKind WriteKindOf(const std::string& FileName);

// Writes every point of the file In, with all its attributes and its header's records, to Out
// as Out's name asks. Out appears only complete: until then an existing file of that name stays
// as it was. Throws EStelvaneError with a message naming the file at fault ("<in name>: <place>:
// <what>" for the input), EOpenCancelled when Progress cancels; refuses an Out that is In, and an
// In on a web server.
void WriteCloud(const std::string& In, const std::string& Out, const TWriteOptions& Options);

} // namespace stelvane
