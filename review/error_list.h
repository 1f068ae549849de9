#pragma once
/// What the main window's error list holds, without any window: the stored
/// faulty records, how many of them the list shows, the error that the
/// detail dialog shows and the path that Save writes to.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "review/error_store.h"
#include "scan/doc_record.h"

namespace tovlin {

class ByteSink;

/// The records of the error list and the state that goes with them. Rows
/// are shown in steps while a scan adds errors quickly: everything the user
/// meets (the rows, the detail dialog's count and stepping, the report)
/// goes by the rows shown, so that none of them runs ahead of the others.
class ErrorList {
public:
    explicit ErrorList(ScratchFactory makeScratch = MakeTemporaryScratch) : m_errors(std::move(makeScratch)) {}

    /// Removes every record; the current index and the report path stay.
    void Clear();
    /// Appends a faulty record (see ErrorStore::Add); it is shown with the
    /// next ShowAll. Throws IoError when the store cannot take it.
    void Add(std::int32_t number, std::span<const std::string> kinds, std::string_view oemNine,
             std::string_view oemText, const RecordPlace* place = nullptr) {
        m_errors.Add(number, kinds, oemNine, oemText, place);
    }
    /// The held export (see ErrorStore::Hold).
    void Hold(std::unique_ptr<HeldFile> exportFile) { m_errors.Hold(std::move(exportFile)); }
    bool Holds() const { return m_errors.Holds(); }
    bool CanHoldMore() const { return m_errors.CanHoldMore(); }
    bool ExportWanted() const { return m_errors.ExportWanted(); }
    bool CopyOut(std::uint64_t budget) { return m_errors.CopyOut(budget); }
    /// ErrorStore::CopyOutAndLetGo; when it fails, the rows shown and the
    /// current error keep within the records that are left.
    void CopyOutAndLetGo();

    /// Shows every record added so far; returns whether the count changed.
    bool ShowAll();
    /// The rows shown.
    std::size_t Shown() const { return m_nShown; }
    /// Records added, shown or not.
    std::size_t Stored() const { return m_errors.size(); }

    /// The database number of row `row` (from 0).
    std::int32_t Number(std::size_t row) const { return m_errors.Number(row); }
    /// The error text of row `row` (1251), as the list and the report give it.
    std::string ErrorTextAt(std::size_t row) const;
    /// The record of row `row`, read back in 1251 (see ErrorStore::Record);
    /// throws IoError, and ReadCancelled when `progress` gives up.
    DocRecord Record(std::size_t row, const ReadProgress& progress = {}) const {
        return m_errors.Record(row, progress);
    }
    /// The pieces records are read back in; a test makes them small.
    void SetReadPieceSize(std::size_t bytes) { m_errors.SetReadPieceSize(bytes); }
    /// The store behind the list.
    const ErrorStore& Errors() const { return m_errors; }
    /// Where the store's next scratch space comes from; a test hands in one
    /// that fails.
    void SetScratchFactory(ScratchFactory makeScratch) { m_errors.SetScratchFactory(std::move(makeScratch)); }

    /// Index of the error that the detail dialog shows.
    int CurrentError() const { return m_nCurrentError; }
    /// Makes row `row` the current error, as opening it in the dialog does.
    void SetCurrentError(int row) { m_nCurrentError = row; }
    /// Whether ">" stands on the last row (and must ask before it wraps).
    bool AtLast() const { return m_nCurrentError >= static_cast<int>(m_nShown) - 1; }
    /// Whether "<" stands on the first row.
    bool AtFirst() const { return m_nCurrentError <= 0; }
    /// ">": the next row, the first after the last.
    void StepForward();
    /// "<": the previous row, the last before the first.
    void StepBack();

    /// The file Save writes, as the file calls take it; empty until Save As.
    const std::string& ReportPath() const { return m_strReportPath; }
    void SetReportPath(std::string path) { m_strReportPath = std::move(path); }

    /// Writes the report lines of the rows shown to `sink`; does not close
    /// it. Throws IoError.
    void WriteReport(ByteSink& sink) const;

private:
    ErrorStore m_errors;
    std::size_t m_nShown = 0;
    int m_nCurrentError = 0;
    std::string m_strReportPath;
};

}  // namespace tovlin
