// Writes a synthetic export of a given size, and the dictionary to check it
// with, after the kinds given with --dict-kind (UTF-8).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness/synthetic_export.h"
#include "platform/io.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: tovlin-make-export OUT SIZE_MB [--faulty-share X] [--dict DICT_OUT] [--dict-kind KIND]...\n");
        return 2;
    }
    const std::string outPath = argv[1];
    const double sizeMb = std::atof(argv[2]);
    tovlin::harness::ExportShape shape;
    std::string dictPath;
    std::vector<std::string> dictKinds;
    // Options come in pairs from the third argument on, so a last option without its value is
    // dropped, and a pair with an unknown name is passed over.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string_view a = argv[i];
        if (a == "--faulty-share")
            shape.faultyShare = std::atof(argv[i + 1]);
        else if (a == "--dict")
            dictPath = argv[i + 1];
        else if (a == "--dict-kind")
            dictKinds.emplace_back(argv[i + 1]);
    }
    try {
        tovlin::FileSink out(outPath);
        // A fraction works here: 0.5 gives 524288 bytes. Text that is no number reads as 0, and
        // the export stays empty.
        const std::uint64_t total = static_cast<std::uint64_t>(sizeMb * 1024 * 1024);
        std::uint64_t written = 0, records = 0;
        std::string chunk;
        while (written < total) {
            chunk.clear();
            // At most 32 MiB are asked for at a time, so memory stays near one chunk however large
            // the export. The last record is finished even past the mark, so the file may end up
            // somewhat larger than asked.
            const std::uint64_t want = std::min<std::uint64_t>(total - written, 32u << 20);
            records += tovlin::harness::AppendExport(chunk, want, shape);
            // AppendExport seeds its generator from this value; left as it is, each chunk would
            // repeat the same records.
            ++shape.randomState;
            out.Write(chunk);
            written += chunk.size();
        }
        out.Close();
        if (!dictPath.empty()) tovlin::ReplaceFileContents(dictPath, tovlin::harness::SyntheticDictionary(dictKinds));
        std::fprintf(stderr, "%s: %llu bytes, %llu records\n", outPath.c_str(),
                     static_cast<unsigned long long>(written), static_cast<unsigned long long>(records));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovlin-make-export: %s\n", e.what());
        return 1;
    }
    return 0;
}
