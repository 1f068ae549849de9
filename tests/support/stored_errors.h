#pragma once
// Records given as 1251 lines turned into the runs that the scan hands over
// to the error store (866, each line with its line end).

#include <cstdint>

#include "harness/oem_text.h"
#include "scan/doc_record.h"
#include "tests/support/memory_scratch.h"

namespace tovlin::test {

using harness::OemFor;
using harness::OemRun;

/// Adds a record given as 1251 lines to anything that takes the scan's
/// runs (the view, the error list, the store).
template <class Target>
void AddErrorLines(Target& target, std::int32_t number, const Lines& kinds, const Lines& tagNineLines,
                   const Lines& textLines) {
    target.AddError(number, kinds, OemRun(tagNineLines), OemRun(textLines));
}

}  // namespace tovlin::test
