#include "dict/dict_file.h"

#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/io.h"

namespace tovlin {

bool LoadDictFile(const std::string& path, CStringDict& dict) {
    try {
        FileSource file(path);
        Archive ar(file, file.Length());
        dict.Serialize(ar);
        return true;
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

void SaveDictFile(const std::string& path, const CStringDict& dict) {
    ReplaceFileContents(path, DictFileBytes(dict));
}

}  // namespace tovlin
