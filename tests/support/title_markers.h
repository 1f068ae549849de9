#pragma once
// The lines that open and close a document's title block, built here byte by
// byte apart from the core's own constants.

#include <string>

#include "tests/support/test_text.h"

namespace tovlin::test {

/// The start marker as UTF-8 text: two 0x04 bytes, "ЗАГ", 61 hyphens.
inline const std::string kTitleStartUtf8 = "\x04\x04ЗАГ" + std::string(61, '-');
/// The start marker in code page 1251 and in code page 866.
inline const std::string kTitleStart1251 = Cp1251(kTitleStartUtf8);
inline const std::string kTitleStart866 = Cp866(kTitleStartUtf8);
/// The end marker: two 0x04 bytes, "!!!", 61 hyphens; the same bytes in
/// UTF-8, 1251 and 866.
inline const std::string kTitleEnd = "\x04\x04!!!" + std::string(61, '-');

}  // namespace tovlin::test
