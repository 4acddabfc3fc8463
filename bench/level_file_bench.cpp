/*
 * Times decoding and encoding of one level file held in memory, so disk reads stay out of both
 * measurements.
 */
#include <benchmark/benchmark.h>

#include "levels/NrbfReader.h"
#include "levels/NrbfWriter.h"
#include "platform/storage/Files.h"

namespace {

const std::vector<uint8_t>& levelFile() {
    // Read on the first call only; later calls return the same bytes.
    static const auto bytes = *engine::Files::readAll(std::string(PLUMTANGLE_SOURCE_ASSETS) + "/../tests/fixtures/levels-300.dat");
    return bytes;
}

void BM_LevelFileDecode(benchmark::State& state) {
    const auto& bytes = levelFile();
    for (auto _ : state) {
        auto maps = NrbfReader::decode(bytes);
        benchmark::DoNotOptimize(maps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LevelFileDecode);

void BM_LevelFileEncode(benchmark::State& state) {
    // Decoded once before the loop, which leaves only the writer's work in the timing.
    const auto maps = NrbfReader::decode(levelFile());
    for (auto _ : state) {
        auto bytes = NrbfWriter::encode(*maps);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_LevelFileEncode);

}  // namespace
