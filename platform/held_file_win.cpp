// The Windows side of platform/held_file.h: no file is held; the caller
// keeps copies.
#include "platform/held_file.h"

namespace tovlin {

std::unique_ptr<HeldFile> HoldFile(const FileSource&) { return nullptr; }

}  // namespace tovlin
