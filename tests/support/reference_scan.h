#pragma once
/// The scan written the plain way, one whole record at a time, for tests and
/// fuzzing to hold the streaming engine against: parse the record's lines,
/// cut out its title block, judge it.

#include <string_view>
#include <vector>

#include "scan/doc_record.h"

namespace tovlin {
class CStringDict;
}

namespace tovlin::test {

/// The lines of `input` as a text-mode read gives them, split here apart
/// from the program's line reader and line splitter: Ctrl+Z ends the input,
/// LF a line, one CR before it goes; a piece after the last LF is a line too.
/// The views point into `input`.
std::vector<std::string_view> SplitLines(std::string_view input);

/// Fills `record` from the lines of one record (1251, separators excluded).
void ParseRecord(const Lines& lines, DocRecord& record);

/// Fills `titleLines` with the lines between the title markers of `textLines`.
void ExtractTitleBlock(const Lines& textLines, Lines& titleLines);

/// The type-1.5 rule: every kind is in `dict` and none of them is named, as a
/// space-delimited run and regardless of case, in any line of the title block.
/// `kinds` and `titleLines` are 1251 lines as read.
bool IsTitleError(const CStringDict& dict, const Lines& kinds, const Lines& titleLines);

}  // namespace tovlin::test
