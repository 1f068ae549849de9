/*
 * Takes the kinds in turn; the first one that is new or named clears the record.
 */
#include "scan/title_rule.h"

#include "dict/string_dict.h"
#include "platform/codepage.h"

namespace tovlin {

bool IsTitleError(const CStringDict& dict, const Lines& kinds, const Lines& titleLines) {
    // With no kinds the loop would be passed over and true returned.
    if (kinds.empty() || titleLines.empty()) return false;
    std::string padded, line;
    for (const auto& kind : kinds) {
        const std::string k = Upper1251(kind);
        if (dict.IsNew(k)) return false;
        padded = " " + k + " ";
        for (const auto& title : titleLines) {
            // Padded too, so that " ACT " matches at the start of "ACT 5" but not inside "FACTS".
            line = " " + Upper1251(title) + " ";
            if (line.find(padded) != std::string::npos) return false;
        }
    }
    return true;
}

}  // namespace tovlin
