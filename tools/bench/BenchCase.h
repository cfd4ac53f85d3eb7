#pragma once

#include <functional>
#include <string>
#include <vector>

/// One measured case of caldera-bench. `prepare` runs once, untimed, and returns the work that
/// is timed on every run (input built by prepare lives in the returned function's captures).
struct BenchCase
{
    std::string name;
    std::function<std::function<void()>()> prepare;
};

/// The cases in registration order (each bench_*.cpp registers its own with a static
/// BenchRegistration, so adding a case touches no shared file).
std::vector<BenchCase> &BenchCases();

struct BenchRegistration
{
    explicit BenchRegistration(BenchCase benchCase);
};

/// Keeps a result alive so the optimiser cannot drop the work that produced it.
void BenchKeep(const void *result);
