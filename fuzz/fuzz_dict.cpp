// Any bytes as dict.dat: loading must not crash or allocate without bound, and
// what loads must store and load back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dict/dict_file.h"
#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovlin::CStringDict dict;
    try {
        tovlin::MemorySource src(std::string_view(reinterpret_cast<const char*>(data), size));
        tovlin::Archive ar(src, size);
        dict.Serialize(ar);
    } catch (const std::exception&) {}
    const std::string bytes = tovlin::DictFileBytes(dict);
    tovlin::MemorySource again(bytes);
    tovlin::Archive ar(again, bytes.size());
    tovlin::CStringDict copy;
    copy.Serialize(ar);
    if (copy.Entries() != dict.Entries()) std::abort();
    return 0;
}
