// The scan engine on an in-memory export.
#include <benchmark/benchmark.h>

#include "dict/string_dict.h"
#include "harness/synthetic_export.h"
#include "platform/archive.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "scan/scan_engine.h"

namespace {

// Builds each export on first use and keeps it for the life of the process, since the benchmark
// library may call one benchmark several times while it settles on an iteration count. The share
// only picks one of two slots: the first call below 1.0 fixes what later calls below 1.0 get, so a
// second such share would need a slot of its own.
const std::string& Export(double faultyShare) {
    static std::string normal, allFaulty;
    std::string& s = faultyShare >= 1.0 ? allFaulty : normal;
    if (s.empty()) {
        tovlin::harness::ExportShape shape;
        shape.faultyShare = faultyShare;
        tovlin::harness::AppendExport(s, 64u << 20, shape);
    }
    return s;
}

tovlin::CStringDict Dictionary() {
    const std::string bytes = tovlin::harness::SyntheticDictionary();
    tovlin::MemorySource src(bytes);
    tovlin::Archive ar(src, bytes.size());
    tovlin::CStringDict dict;
    dict.Serialize(ar);
    return dict;
}

class CountingObserver : public tovlin::ScanObserver {
public:
    // Adds 0 or 1 per call, so a record with several kinds still counts once.
    void OnFault(tovlin::RecordScanner& r) override { faults += !r.Kinds().empty(); }
    std::uint64_t faults = 0;
};

// The export and the dictionary are made before the timed loop. The source and reader are made
// inside it, because one pass reads them to the end.
void ScanBench(benchmark::State& state, double faultyShare, tovlin::RecordDetail detail) {
    const std::string& data = Export(faultyShare);
    const tovlin::CStringDict dict = Dictionary();
    for (auto _ : state) {
        tovlin::MemorySource src(data);
        tovlin::LineReader reader(src);
        CountingObserver obs;
        tovlin::RunScan(reader, dict, obs, detail);
        benchmark::DoNotOptimize(obs.faults);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_ScanSummary(benchmark::State& s) { ScanBench(s, 0.10, tovlin::RecordDetail::Summary); }
void BM_ScanFull(benchmark::State& s) { ScanBench(s, 0.10, tovlin::RecordDetail::Full); }
void BM_ScanFullAllFaulty(benchmark::State& s) { ScanBench(s, 1.0, tovlin::RecordDetail::Full); }

// Reads the same export as BM_ScanSummary without scanning it, so the gap between the two is the
// cost of the scan itself.
void BM_LinesOnly(benchmark::State& state) {
    const std::string& data = Export(0.10);
    for (auto _ : state) {
        tovlin::MemorySource src(data);
        tovlin::LineReader reader(src);
        std::string_view line;
        std::size_t n = 0;
        while (reader.Next(line)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// One record with many kinds, each several times, all in the dictionary, and
// a long title that names none of them but nearly names each: the cost must
// grow with the record's size, not with kinds times title.
void BM_ManyKindsLongTitle(benchmark::State& state) {
    const auto kinds = static_cast<int>(state.range(0));
    // The second argument is in MiB: 4 gives 4194304 bytes.
    const auto titleBytes = static_cast<std::size_t>(state.range(1)) << 20;
    tovlin::CStringDict dict;
    std::string record = "$0\r\n1\r\n$5\r\n";
    for (int k = 0; k < kinds; ++k) {
        const std::string kind = "KIND" + std::to_string(k);
        dict.Add(kind);
        for (int copy = 0; copy < 3; ++copy) record += kind + "\r\n";
    }
    record += "$18\r\n\x04\x04\x87\x80\x83" + std::string(61, '-') + "\r\n";
    for (std::size_t n = 0; n < titleBytes;) {
        // "KIND12X KIND345X ..." on lines of about 4 KB.
        std::string line;
        // Stepping by 7 and wrapping mixes the kinds: with 1000 of them, 994 is followed by 1. The
        // length is tested before each word is added, so a line ends at 4096 bytes or slightly
        // over.
        for (int k = static_cast<int>(n) % kinds; line.size() < 4096; k = (k + 7) % kinds)
            line += "KIND" + std::to_string(k) + "X ";
        record += line + "\r\n";
        n += line.size() + 2;
    }
    for (auto _ : state) {
        tovlin::MemorySource src(record);
        tovlin::LineReader reader(src);
        CountingObserver obs;
        tovlin::RunScan(reader, dict, obs, tovlin::RecordDetail::Summary);
        // A scan that found no fault would time a different path, so its figure is rejected.
        if (obs.faults != 1) state.SkipWithError("the record must be faulty");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.size()));
}

// From the first pair to the second the record grows about 4 times, but kinds times title grows 80
// times, so a cost that follows the product stands out.
BENCHMARK(BM_ManyKindsLongTitle)->Args({1000, 4})->Args({20000, 16})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFullAllFaulty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
