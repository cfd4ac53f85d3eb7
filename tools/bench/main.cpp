// caldera-bench: times the core's heavy operations and prints the median of several runs in ms.
// usage: caldera-bench [--runs N] [NAME-SUBSTRING...]
#include "BenchCase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// The list is a local static, created on the first call, so registrations in other source files
// can use it during static initialisation, whatever order those files are initialised in.
std::vector<BenchCase> &BenchCases()
{
    static std::vector<BenchCase> cases;
    return cases;
}

BenchRegistration::BenchRegistration(BenchCase benchCase)
{
    BenchCases().push_back(std::move(benchCase));
}

// The memory clobber makes the compiler assume that the asm reads what the pointer leads to, so
// the writes that built the result are kept.
void BenchKeep(const void *result)
{
    // An empty asm that claims to read the pointer: the work behind it must be done.
    asm volatile("" : : "g"(result) : "memory");
}

int main(int argc, char **argv)
{
    int runs = 15;
    std::vector<std::string> filters;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: caldera-bench [--runs N] [NAME-SUBSTRING...]\n"
                        "Runs every case (or those whose name contains a substring) N times "
                        "(default 15)\nand prints the median, fastest and slowest run in ms.\n");
            return 0;
        }
        if (arg == "--runs" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number; the clamp raises that to 1, so times
            // always holds a value.
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            filters.push_back(arg);
        }
    }
    // Sorts a copy by name, as registration order across source files is not fixed.
    auto cases = BenchCases();
    std::sort(cases.begin(), cases.end(),
              [](const BenchCase &a, const BenchCase &b) { return a.name < b.name; });
    std::printf("%-40s %10s %10s %10s\n", "case", "median ms", "min ms", "max ms");
    for (const BenchCase &c : cases) {
        // One matching filter is enough.
        if (!filters.empty() &&
            std::none_of(filters.begin(), filters.end(), [&](const std::string &f) {
                return c.name.find(f) != std::string::npos;
            })) {
            continue;
        }
        // Preparation is not timed, and what work holds is released before the next case.
        const std::function<void()> work = c.prepare();
        work(); // warm-up, not counted
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            work();
            const auto stop = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        }
        // Sorted, 15 runs have their median at index 7; an even count such as 4 takes index 2, the
        // upper middle value.
        std::sort(times.begin(), times.end());
        std::printf("%-40s %10.3f %10.3f %10.3f\n", c.name.c_str(), times[times.size() / 2],
                    times.front(), times.back());
    }
    return 0;
}
