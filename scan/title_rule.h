#pragma once
/// The type-1.5 rule: every kind of the record is in the dictionary and none of
/// them is named, as a space-delimited run and regardless of case, in any line
/// of the title block.

#include "scan/doc_record.h"

namespace tovlin {

class CStringDict;

/// True when the record has a type-1.5 error. `kinds` and `titleLines` are
/// 1251 lines as read; they are not changed.
bool IsTitleError(const CStringDict& dict, const Lines& kinds, const Lines& titleLines);

}  // namespace tovlin
