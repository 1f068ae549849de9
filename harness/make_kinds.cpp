// Writes COUNT distinct document kinds, one per line, in code page 866 with
// CR LF, about 19 bytes a line: the input of the import benchmarks.
//   tovlin-make-kinds OUT COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/synthetic_kinds.h"
#include "platform/io.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tovlin-make-kinds OUT COUNT\n");
        return 2;
    }
    const long count = std::atol(argv[2]);
    try {
        tovlin::FileSink out(argv[1]);
        std::string chunk;
        for (long i = 0; i < count; ++i) {
            chunk += tovlin::harness::SyntheticKind866(static_cast<std::uint32_t>(i));
            chunk += "\r\n";
            if (chunk.size() > (1u << 20)) {
                out.Write(chunk);
                chunk.clear();
            }
        }
        out.Write(chunk);
        out.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
