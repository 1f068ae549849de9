#include "dict/dict_file.h"

#include <cerrno>

#include "dict/string_dict.h"
#include "platform/archive.h"

namespace tovlin {

namespace {
constexpr std::size_t kMaxUnsizedFile = 16u << 20;
}  // namespace

DictFileState ReadDictFile(const std::string& path, CStringDict& dict, Waiting waiting) {
    dict.RemoveAll();
    try {
        FileSource file(path, waiting);
        if (file.Length() != 0) {
            Archive ar(file, file.Length());
            dict.Serialize(ar);
            return DictFileState::Whole;
        }
        // A pipe or a device tells no length up front, and the archive needs
        // the real one to refuse counts and lengths that cannot fit. Read it
        // first, up to a size that no dictionary reaches (a device may never end).
        std::string bytes;
        char buf[4096];
        bool tooLong = false;
        while (const std::size_t n = file.Read(buf, sizeof buf)) {
            if (bytes.size() + n > kMaxUnsizedFile) {
                tooLong = true;
                break;
            }
            bytes.append(buf, n);
        }
        MemorySource memory(bytes);
        Archive ar(memory, bytes.size());
        dict.Serialize(ar);
        return tooLong ? DictFileState::Partial : DictFileState::Whole;
    } catch (const IoError& e) {
        if (e.Error() == ENOENT) return DictFileState::Missing;
        return DictFileState::Partial;
    } catch (const std::exception&) {
        // Damage or exhausted memory: what was read stays.
        return DictFileState::Partial;
    }
}

bool LoadDictFile(const std::string& path, CStringDict& dict) {
    return ReadDictFile(path, dict) == DictFileState::Whole;
}

std::string DictFileBytes(const CStringDict& dict) {
    StringSink sink;
    Archive ar(sink);
    const_cast<CStringDict&>(dict).Serialize(ar);  // storing leaves the dictionary as it is
    ar.Flush();
    return sink.Data();
}

CStringDict ApplyDictChanges(const CStringDict& asRead, const CStringDict& mine, const CStringDict& now) {
    CStringDict result;
    for (int i = 0; i < now.GetCount(); ++i) {
        const std::string_view entry = now.GetAt(i);
        const bool removedByMine = !asRead.IsNew(entry) && mine.IsNew(entry);
        if (!removedByMine) result.AppendAsStored(entry);
    }
    for (int i = 0; i < mine.GetCount(); ++i) {
        const std::string_view entry = mine.GetAt(i);
        if (asRead.IsNew(entry) && result.IsNew(entry)) result.AppendAsStored(entry);
    }
    return result;
}

void SaveDictFile(const std::string& path, const CStringDict& dict, FileCalls& calls) {
    ReplaceFileContents(path, DictFileBytes(dict), calls);
}

}  // namespace tovlin
