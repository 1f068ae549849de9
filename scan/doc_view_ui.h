#pragma once
/// What the document needs of the view that lists the errors.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "scan/doc_record.h"

namespace tovlin {

class HeldFile;

/// The error list as the scan sees it: it is handed to the document when the
/// window is built, so the document never reaches into the view.
class CDocView {
public:
    virtual ~CDocView() = default;

    /// Empties the list before a scan.
    virtual void ClearErrors() = 0;
    /// Appends a faulty record: its number, its kinds (1251), and field 9 and
    /// the text as read from the export (866 lines with their line ends), or,
    /// while the export is held, its place in the export instead. Throws
    /// IoError when the record cannot be kept (a full disk).
    virtual void AddError(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
                          std::string_view oemText, const RecordPlace* place) = 0;
    /// Holds the export about to be scanned: its errors are kept as their
    /// places in it, and copied out of it once the scan is over, while the
    /// window idles. `exportName` (UTF-8) names it in a failure message.
    virtual void HoldExport(std::unique_ptr<HeldFile> exportFile, const std::string& exportName) = 0;
    /// Whether errors may still be kept as places in the export (it is held,
    /// and not too much is kept in it alone to copy in time). When another
    /// program waits to write it, the errors are copied out and the export let
    /// go of first. Throws IoError when copying fails; the errors that were
    /// not copied are gone then.
    virtual bool HoldsExport() = 0;
    /// Whether a listed error is being read back for the detail dialog; a
    /// scan must not start meanwhile, as it would empty the list under it.
    virtual bool IsOpeningError() const = 0;
    /// While a scan adds errors in quick succession, rows are shown only
    /// when the scan lets the window repaint (ShowPendingRows), and all of
    /// them at EndBatch.
    virtual void BeginBatch() = 0;
    virtual void ShowPendingRows() = 0;
    virtual void EndBatch() = 0;
};

}  // namespace tovlin
