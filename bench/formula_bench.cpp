// bytes_per_screen on the program's own extended type against the same
// formula written with x87 long double and logl, side by side.
#include "calculator/formula.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace screenmem;

namespace {

double x87_bytes_per_screen(std::uint32_t word_bits, std::uint32_t colors, std::uint32_t width, std::uint32_t height)
{
    long double ln_colors = logl(static_cast<double>(colors));
    long double ln_2 = logl(2.0f);
    double bits_per_pixel = static_cast<double>(ln_colors / ln_2);
    double pixels_per_word = static_cast<double>(static_cast<long double>(word_bits) / bits_per_pixel);
    long double words_per_line = static_cast<long double>(width) / pixels_per_word;
    return static_cast<double>(words_per_line * static_cast<long double>(height));
}

struct entry {
    std::uint32_t word_bits, colors, width, height;
};

const std::vector<entry>& entries()
{
    static const std::vector<entry> list = [] {
        std::mt19937 random(7);
        auto draw = [&random](std::uint32_t below) { return static_cast<std::uint32_t>(random() % below); };
        std::vector<entry> made(4096);
        for (entry& e : made)
            e = {1 + draw(64), 2 + draw(33554431), draw(65536), draw(65536)};
        return made;
    }();
    return list;
}

template <double (*formula)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)> void screen_size(benchmark::State& state)
{
    const std::vector<entry>& list = entries();
    std::size_t i = 0;
    for (auto _ : state) {
        const entry& e = list[i++ & 4095];
        benchmark::DoNotOptimize(formula(e.word_bits, e.colors, e.width, e.height));
    }
}

BENCHMARK(screen_size<bytes_per_screen>)->Name("extended_bytes_per_screen");
BENCHMARK(screen_size<x87_bytes_per_screen>)->Name("x87_long_double_bytes_per_screen");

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
    char repetitions[] = "--benchmark_repetitions=25";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Alternating the two, so that a slow spell of the machine hits both.
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, {repetitions, aggregates, interleaving});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.nanoseconds["extended_bytes_per_screen"];
    double x87 = reporter.nanoseconds["x87_long_double_bytes_per_screen"];
    if (ours > 0 && x87 > 0)
        std::printf("ratio extended / x87 long double (medians): %.2f\n", ours / x87);
}
