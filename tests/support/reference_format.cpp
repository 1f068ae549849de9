/*
 * Classifies export lines by their text alone: the field a tag opens, and whether a line is a
 * terminator.
 */
#include "tests/support/reference_format.h"

namespace tovlin::test {

Field TagField(std::string_view tagLine) {
    std::string_view tag = tagLine.substr(1);
    // Without a space the whole rest is the tag.
    tag = tag.substr(0, tag.find(' '));
    if (tag == "0") return Field::Number;
    if (tag == "5") return Field::Kinds;
    if (tag == "9") return Field::Nine;
    if (tag == "18") return Field::Text;
    return Field::None;
}

bool IsTerminatorLine(std::string_view line) {
    return line == "..." || line.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace tovlin::test
