/*
 * Stepping and the report go by the count of rows shown, which trails the store until ShowAll and
 * shrinks when records are dropped.
 */
#include "review/error_list.h"

#include "review/report.h"
#include "review/report_file.h"

#include <algorithm>

namespace tovlin {

void ErrorList::Clear() {
    m_errors.Clear();
    m_nShown = 0;
}

void ErrorList::CopyOutAndLetGo() {
    try {
        m_errors.CopyOutAndLetGo();
    } catch (...) {
        // The store has dropped the records it could not copy: with 4 left, index 9 becomes 3;
        // with none, -1 becomes 0.
        m_nShown = std::min(m_nShown, m_errors.size());
        if (m_nCurrentError >= static_cast<int>(m_nShown)) m_nCurrentError = static_cast<int>(m_nShown) - 1;
        if (m_nCurrentError < 0) m_nCurrentError = 0;
        throw;
    }
}

bool ErrorList::ShowAll() {
    if (m_nShown == m_errors.size()) return false;
    m_nShown = m_errors.size();
    return true;
}

std::string ErrorList::ErrorTextAt(std::size_t row) const { return ErrorText(m_errors.FirstKind(row)); }

void ErrorList::StepForward() {
    if (m_nShown == 0) return;
    m_nCurrentError = AtLast() ? 0 : m_nCurrentError + 1;
}

void ErrorList::StepBack() {
    if (m_nShown == 0) return;
    const int last = static_cast<int>(m_nShown) - 1;
    // Clear keeps the index, so it may lie past the rows: 9 with 3 shown steps to 2.
    m_nCurrentError = AtFirst() ? last : std::min(m_nCurrentError - 1, last);
}

void ErrorList::WriteReport(ByteSink& sink) const { tovlin::WriteReport(m_errors, m_nShown, sink); }

}  // namespace tovlin
