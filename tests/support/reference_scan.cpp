/*
 * Splits export text into lines, sorts a record's lines into fields, cuts the title block out of
 * text lines and checks the kinds against the title. SplitLines returns views into its input,
 * which must outlive them.
 */
#include "tests/support/reference_scan.h"

#include "dict/string_dict.h"
#include "platform/codepage.h"
#include "scan/export_format.h"
#include "tests/support/reference_format.h"

namespace tovlin::test {

namespace {
bool BeginsWith(std::string_view line, std::string_view marker) { return line.substr(0, marker.size()) == marker; }
}  // namespace

std::vector<std::string_view> SplitLines(std::string_view input) {
    std::vector<std::string_view> lines;
    // Nothing from the first 0x1A on is read.
    std::string_view rest = input.substr(0, input.find('\x1A'));
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        // A CR goes only together with its LF: "a\r\nb\r" gives "a" and "b\r".
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

void ParseRecord(const Lines& lines, DocRecord& record) {
    record.number = 0;
    record.kinds.clear();
    record.tagNineLines.clear();
    record.textLines.clear();
    Field current = Field::None;
    for (const auto& line : lines) {
        if (IsTagLine(line)) {
            // An unrecognised tag leaves the current field as it was.
            if (Field f = TagField(line); f != Field::None) current = f;
            continue;
        }
        if (IsTerminatorLine(line)) {
            // Inside the text these lines are content; elsewhere they close the field, and lines
            // are dropped until the next recognised tag.
            if (current == Field::Text)
                record.textLines.push_back(line);
            else
                current = Field::None;
            continue;
        }
        switch (current) {
            // With several number lines the last one wins.
            case Field::Number: record.number = ParseNumber(line); break;
            case Field::Kinds: record.kinds.push_back(line); break;
            case Field::Nine: record.tagNineLines.push_back(line); break;
            case Field::Text: record.textLines.push_back(line); break;
            case Field::None: break;
        }
    }
}

void ExtractTitleBlock(const Lines& textLines, Lines& titleLines) {
    titleLines.clear();
    bool inside = false;
    for (const auto& line : textLines) {
        if (!inside) {
            inside = BeginsWith(line, kTitleStartMarker);
        } else {
            // Only the first block is taken; without an end marker it runs to the last line.
            if (BeginsWith(line, kTitleEndMarker)) return;
            titleLines.push_back(line);
        }
    }
}

// True only if no kind is new to the dictionary and none occurs in a title line.
bool IsTitleError(const CStringDict& dict, const Lines& kinds, const Lines& titleLines) {
    if (kinds.empty() || titleLines.empty()) return false;
    std::string padded, line;
    for (const auto& kind : kinds) {
        const std::string k = Upper1251(kind);
        if (dict.IsNew(k)) return false;
        // The spaces force whole-word matches, also at a line's ends: " CAT " is in " BIG CAT "
        // but not in " CATS ".
        padded = " " + k + " ";
        for (const auto& title : titleLines) {
            line = " " + Upper1251(title) + " ";
            if (line.find(padded) != std::string::npos) return false;
        }
    }
    return true;
}

}  // namespace tovlin::test
