#include "dict/dict_file.h"

#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/io.h"

namespace tovlin {

namespace {
constexpr std::size_t kMaxUnsizedFile = 16u << 20;
}  // namespace

bool LoadDictFile(const std::string& path, CStringDict& dict) {
    dict.RemoveAll();
    try {
        FileSource file(path);
        if (file.Length() != 0) {
            Archive ar(file, file.Length());
            dict.Serialize(ar);
            return true;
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
        return !tooLong;
    } catch (const std::exception&) {
        // No file, no access, damage or exhausted memory: what was read stays.
        return false;
    }
}

std::string DictFileBytes(const CStringDict& dict) {
    StringSink sink;
    Archive ar(sink);
    const_cast<CStringDict&>(dict).Serialize(ar);  // storing leaves the dictionary as it is
    ar.Flush();
    return sink.Data();
}

void SaveDictFile(const std::string& path, const CStringDict& dict) { ReplaceFileContents(path, DictFileBytes(dict)); }

}  // namespace tovlin
