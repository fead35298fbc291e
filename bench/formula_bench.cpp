// bytes_per_screen on the program's own extended type against the same
// formula written with x87 long double, side by side: its logarithm the
// x87 unit's own instruction, fyl2x, with no call inside the formula (the
// strongest baseline), and the C library's logl; each formula one call,
// as the program's is.
#include "calculator/formula.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace screenmem;

namespace {

// The formula's steps in x87 long double, with the program's order of
// operations and its roundings to double, on a given natural logarithm.
template <long double (*ln)(long double)>
double x87_formula(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    long double ln_colors = ln(static_cast<double>(colors));
    long double ln_2 = ln(2.0f);
    double bits_per_pixel = static_cast<double>(ln_colors / ln_2);
    double pixels_per_word = static_cast<double>(static_cast<long double>(word_bits) / bits_per_pixel);
    long double words_per_line = static_cast<long double>(width) / pixels_per_word;
    return static_cast<double>(words_per_line * static_cast<long double>(height));
}

// ln x as fyl2x computes it: ln 2 (fldln2) times log2 x, in one
// instruction, with no call.
inline long double fyl2x_ln(long double x)
{
    long double ln_2;
    asm("fldln2" : "=t"(ln_2));
    long double result;
    asm("fyl2x" : "=t"(result) : "0"(x), "u"(ln_2) : "st(1)");
    return result;
}

long double logl_ln(long double x)
{
    return logl(x);
}

// Calls, as bytes_per_screen is one: inlined into the benchmark's loop,
// the x87 formula would be scheduled across iterations, which no caller
// of the program's function gets.
[[gnu::noinline]] double x87_bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    return x87_formula<fyl2x_ln>(word_bits, colors, width, height);
}
[[gnu::noinline]] double logl_bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    return x87_formula<logl_ln>(word_bits, colors, width, height);
}

struct entry {
    std::uint32_t word_bits, colors, width, height;
};

// 2^20 entries: enough that no branch of the roundings is learnt.
constexpr std::size_t entry_count = std::size_t{1} << 20;

// Drawn over the prompts' ranges: 2-64 bits, 2-33554432 colours, 1-65535
// pixels each way; or with the colours near a power of two or of three,
// where the logarithm's reduction meets its table's edges.
std::vector<entry> draw_entries(bool near_powers)
{
    std::mt19937_64 random(near_powers ? 11 : 7);
    auto draw = [&random](std::uint32_t low, std::uint32_t high) { return low + static_cast<std::uint32_t>(random() % (high - low + 1)); };
    std::vector<entry> made(entry_count);
    for (entry& e : made) {
        std::uint32_t colors = draw(2, 33554432);
        if (near_powers) {
            std::uint64_t power = draw(0, 1) == 0 ? std::uint64_t{1} << draw(1, 25) : 1;
            if (power == 1)
                for (std::uint32_t n = draw(1, 15); n > 0; --n)
                    power *= 3;
            auto near = static_cast<std::int64_t>(power) + static_cast<std::int64_t>(draw(0, 16)) - 8;
            colors = static_cast<std::uint32_t>(std::clamp<std::int64_t>(near, 2, 33554432));
        }
        e = {draw(2, 64), colors, draw(1, 65535), draw(1, 65535)};
    }
    return made;
}

const std::vector<entry>& entries(bool near_powers)
{
    static const std::vector<entry> uniform = draw_entries(false);
    static const std::vector<entry> near = draw_entries(true);
    return near_powers ? near : uniform;
}

// Throughput: the calls are independent, as a batch of passes makes them.
template <double (*formula)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t), bool near_powers>
void throughput(benchmark::State& state)
{
    const std::vector<entry>& list = entries(near_powers);
    std::size_t i = 0;
    for (auto _ : state) {
        const entry& e = list[i++ & (entry_count - 1)];
        benchmark::DoNotOptimize(formula(e.word_bits, e.colors, e.width, e.height));
    }
}

// Latency: each call waits for the one before; result x 0 is 0, but the
// compiler may not know it.
template <double (*formula)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)> void latency(benchmark::State& state)
{
    const std::vector<entry>& list = entries(false);
    std::size_t i = 0;
    double previous = 0;
    for (auto _ : state) {
        const entry& e = list[i++ & (entry_count - 1)];
        auto dependency = static_cast<std::uint32_t>(previous * 0.0);
        previous = formula(e.word_bits, e.colors + dependency, e.width, e.height);
    }
    benchmark::DoNotOptimize(previous);
}

BENCHMARK(throughput<bytes_per_screen, false>)->Name("extended/throughput");
BENCHMARK(throughput<x87_bytes_per_screen, false>)->Name("fyl2x/throughput");
BENCHMARK(throughput<logl_bytes_per_screen, false>)->Name("logl/throughput");
BENCHMARK(throughput<bytes_per_screen, true>)->Name("extended/throughput_near_powers");
BENCHMARK(throughput<x87_bytes_per_screen, true>)->Name("fyl2x/throughput_near_powers");
BENCHMARK(throughput<logl_bytes_per_screen, true>)->Name("logl/throughput_near_powers");
BENCHMARK(latency<bytes_per_screen>)->Name("extended/latency");
BENCHMARK(latency<x87_bytes_per_screen>)->Name("fyl2x/latency");
BENCHMARK(latency<logl_bytes_per_screen>)->Name("logl/latency");

// Keeps each benchmark's median over its repetitions.
struct ratio_reporter : benchmark::ConsoleReporter {
    ratio_reporter() : ConsoleReporter(OO_None) {}
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=15";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Alternating the two, so that a slow spell of the machine hits both.
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, {repetitions, aggregates, interleaving});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* baseline : {"fyl2x", "logl"})
        for (const char* measure : {"throughput", "throughput_near_powers", "latency"}) {
            double ours = reporter.nanoseconds[std::string("extended/") + measure];
            double x87 = reporter.nanoseconds[std::string(baseline) + "/" + measure];
            if (ours > 0 && x87 > 0)
                std::printf("ratio %s against x87 with %s: extended %.1f ns / x87 long double %.1f ns (medians): %.2f\n", measure, baseline,
                            ours, x87, ours / x87);
        }
}
