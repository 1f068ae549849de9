#pragma once
/// An input file kept from changing while parts of it are read again later
/// by their place in it. On Linux the system's read lease does this: no
/// other program can open the file for writing or cut it short while the
/// lease lasts; one that tries waits (up to the system's lease-break time,
/// 45 s by default) until the holder lets go, and the holder hears of it.
/// So a holder that copies what it still needs out of the file as soon as
/// it hears of such a writer never reads anything but what was there when
/// it took the lease. Elsewhere, and where the system refuses a lease (a
/// file of another user, one already open for writing, a network share),
/// no file is held and the caller keeps copies instead.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovlin {

class FileSource;

/// Read access to a held file.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    /// Reads exactly `size` bytes from `offset`; throws IoError when the file
    /// is shorter or the read fails.
    virtual void ReadAt(std::uint64_t offset, char* buf, std::size_t size) const = 0;
    /// The file's length when it was taken hold of.
    virtual std::uint64_t Size() const = 0;
    /// Whether another program waits to write the file: whatever is still
    /// needed of it must be copied out and the file let go of (destroyed)
    /// at once. Cheap enough to ask after every record.
    virtual bool Wanted() const = 0;
};

/// Holds the regular file that `file` has open, from now until the result is
/// destroyed; it stays readable when `file` is closed. Null when the file
/// cannot be held (see above) or is not a regular file.
std::unique_ptr<HeldFile> HoldFile(const FileSource& file);

}  // namespace tovlin
