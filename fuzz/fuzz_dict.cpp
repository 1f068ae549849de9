// Any bytes as dict.dat: loading must not crash or allocate without bound, and
// what loads must store and load back unchanged. The hash index behind IsNew
// must answer as a plain search of the list does, for the entries and for
// other texts, after loading, adding, sorting and removing alike.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dict/dict_file.h"
#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/io.h"
#include "platform/message_box.h"

namespace {

// Enough questions to reach every path of the index, few enough that the
// plain search stays cheap.
constexpr int kMaxEntriesAsked = 64;
constexpr std::size_t kSliceStep = 7;

bool PlainIsNew(const tovlin::CStringDict& dict, std::string_view text) {
    for (int i = 0; i < dict.GetCount(); ++i)
        if (dict.GetAt(i) == text) return false;
    return true;
}

void Ask(const tovlin::CStringDict& dict, std::string_view text) {
    if (dict.IsNew(text) != PlainIsNew(dict, text)) std::abort();
}

// Each entry (up to a bound), each less its last byte and with one more, and
// slices of the input.
void CheckIndex(const tovlin::CStringDict& dict, std::string_view input) {
    const int step = std::max(1, dict.GetCount() / kMaxEntriesAsked);
    for (int i = 0; i < dict.GetCount(); i += step) {
        const std::string entry(dict.GetAt(i));
        Ask(dict, entry);
        if (!entry.empty()) Ask(dict, std::string_view(entry).substr(0, entry.size() - 1));
        Ask(dict, entry + 'A');
    }
    Ask(dict, std::string_view());
    for (std::size_t at = 0; at < input.size(); at += kSliceStep * 16)
        Ask(dict, input.substr(at, static_cast<unsigned char>(input[at]) % 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tovlin::MessageSink silent = tovlin::SetMessageSink([](const std::string&, tovlin::MsgIcon) {});
    (void)silent;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    tovlin::CStringDict dict;
    try {
        tovlin::MemorySource src(input);
        tovlin::Archive ar(src, size);
        dict.Serialize(ar);
    } catch (const std::exception&) {}
    const std::string bytes = tovlin::DictFileBytes(dict);
    tovlin::MemorySource again(bytes);
    tovlin::Archive ar(again, bytes.size());
    tovlin::CStringDict copy;
    copy.Serialize(ar);
    if (copy.Entries() != dict.Entries()) std::abort();

    CheckIndex(dict, input);
    // Texts the editor would add (trimmed, upper-cased, refused when present).
    for (std::size_t at = 0; at < input.size(); at += kSliceStep) {
        const int before = dict.GetCount();
        const bool added = dict.Add(std::string(input.substr(at, static_cast<unsigned char>(input[at]) % 8)));
        if (added != (dict.GetCount() == before + 1)) std::abort();
        Ask(dict, dict.GetAt(dict.GetCount() - 1));
    }
    CheckIndex(dict, input);
    dict.Sort();
    CheckIndex(dict, input);
    if (dict.GetCount() > 0) dict.RemoveAt(dict.GetCount() / 2);
    CheckIndex(dict, input);
    return 0;
}
