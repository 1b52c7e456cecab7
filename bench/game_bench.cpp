#include "arena/arena.hpp"
#include "bench/tournament.hpp"
#include "console/memory_streams.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A whole game of N fights, in-process, with the screen thrown away.
void wholeSession(benchmark::State& state) {
    const auto fights = static_cast<std::int32_t>(state.range(0));
    const std::string script = tournamentScript(fights);
    for (auto _ : state) {
        InMemoryConsole game(script);
        Arena arena(game.console);
        benchmark::DoNotOptimize(arena.mainLoop());
    }
    state.SetItemsProcessed(state.iterations() * fights);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(wholeSession)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The number reader on 1 MB of tokens: numbers of every length, signs, and now and then a
// word that is dropped with its line.
void readNumbers(benchmark::State& state) {
    std::string tokens;
    std::int64_t count = 0;
    while (tokens.size() < (1 << 20)) {
        tokens += "4 0 17 -3 2147483647 -2147483648 007 +12 123456\nword 5 6\n";
        count += 9;
    }
    for (auto _ : state) {
        InMemoryConsole reader(tokens);
        std::int64_t sum = 0;
        while (const auto n = reader.console.readNumber()) {
            sum += *n;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tokens.size()));
}
BENCHMARK(readNumbers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
