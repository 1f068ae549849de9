#pragma once
/// What the document needs of the view that lists the errors.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovlin {

/// The error list as the scan sees it: it is handed to the document when the
/// window is built, so the document never reaches into the view.
class CDocView {
public:
    virtual ~CDocView() = default;

    /// Empties the list before a scan.
    virtual void ClearErrors() = 0;
    /// Appends a faulty record: its number, its kinds (1251), and field 9 and
    /// the text as read from the export (866 lines with their line ends).
    /// Throws IoError when the record cannot be kept (a full disk).
    virtual void AddError(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                          std::string_view oemText) = 0;
    /// While a scan adds errors in quick succession, rows are shown only
    /// when the scan lets the window repaint (ShowPendingRows), and all of
    /// them at EndBatch.
    virtual void BeginBatch() = 0;
    virtual void ShowPendingRows() = 0;
    virtual void EndBatch() = 0;
};

}  // namespace tovlin
