// The scan engine on an in-memory export.
#include <benchmark/benchmark.h>

#include "bench/synthetic_export.h"
#include "dict/string_dict.h"
#include "platform/archive.h"
#include "platform/io.h"
#include "platform/line_reader.h"
#include "scan/scan_engine.h"

namespace {

const std::string& Export(double faultyShare) {
    static std::string normal, allFaulty;
    std::string& s = faultyShare >= 1.0 ? allFaulty : normal;
    if (s.empty()) {
        tovlin::bench::ExportShape shape;
        shape.faultyShare = faultyShare;
        tovlin::bench::AppendExport(s, 64u << 20, shape);
    }
    return s;
}

tovlin::CStringDict Dictionary() {
    const std::string bytes = tovlin::bench::SyntheticDictionary();
    tovlin::MemorySource src(bytes);
    tovlin::Archive ar(src, bytes.size());
    tovlin::CStringDict dict;
    dict.Serialize(ar);
    return dict;
}

class CountingObserver : public tovlin::ScanObserver {
public:
    void OnFault(const tovlin::DocRecord& r) override { faults += r.kinds.size() != 0; }
    std::uint64_t faults = 0;
};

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

BENCHMARK(BM_LinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFullAllFaulty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
