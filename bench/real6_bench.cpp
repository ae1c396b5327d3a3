// The 6-byte arithmetic's quick rounding beside the operations as first
// written: a chain of dependent multiply-adds both ways, and the throughput
// of comparing the two bit for bit.
//
//   real6_bench [benchmark flags]     the benchmarks
//   real6_bench --compare N [SEED]    N operand pairs through + - * / both
//                                     ways; exit status 1 at a difference

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "per_item_reporter.h"
#include "platform/real6.h"
#include "tests/platform/real6_reference.h"

namespace {

using vimra::platform::Real6;
namespace reference = vimra::platform::reference;

// x := x * c + d, each step waiting for the one before, as the steps of an
// integration do.
void Real6MultiplyAdd(benchmark::State& state) {
  const Real6 c = Real6::FromDouble(0.999999);
  const Real6 d = Real6::FromDouble(1E-6);
  Real6 x = Real6::FromInt(1);
  for (auto _ : state) {
    x = x * c + d;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}

void ReferenceMultiplyAdd(benchmark::State& state) {
  const double c = Real6::FromDouble(0.999999).ToDouble();
  const double d = Real6::FromDouble(1E-6).ToDouble();
  double x = 1;
  for (auto _ : state) {
    x = reference::Add(reference::Multiply(x, c).value, d).value;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}

void NativeMultiplyAdd(benchmark::State& state) {
  const double c = 0.999999, d = 1E-6;
  double x = 1;
  for (auto _ : state) {
    x = x * c + d;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}

// One item is one pair through the four operations both ways.
void Real6Comparison(benchmark::State& state) {
  reference::PairSource source(1);
  for (auto _ : state) {
    Real6 a, b;
    source.Next(a, b);
    if (!reference::SameResults(a, b)) state.SkipWithError("a difference");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Real6MultiplyAdd);
BENCHMARK(ReferenceMultiplyAdd);
BENCHMARK(NativeMultiplyAdd);
BENCHMARK(Real6Comparison);

int Compare(long long pairs, std::uint64_t seed) {
  reference::PairSource source(seed);
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < pairs; ++i) {
    Real6 a, b;
    source.Next(a, b);
    if (!reference::SameResults(a, b) || !reference::SameResults(b, a)) {
      std::printf("difference at pair %lld: %a %a\n", i, a.ToDouble(), b.ToDouble());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld pairs (both orders, + - * /) the same, %.1f s, %.1f M pairs/s\n", pairs, seconds,
              static_cast<double>(pairs) / seconds / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--compare") == 0)
    return Compare(std::atoll(argv[2]), argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
  benchmark::Initialize(&argc, argv);
  PerItemReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double quick = reporter.NanosecondsPerItem("Real6MultiplyAdd");
  const double before = reporter.NanosecondsPerItem("ReferenceMultiplyAdd");
  const double native = reporter.NanosecondsPerItem("NativeMultiplyAdd");
  if (quick > 0 && before > 0 && native > 0)
    std::printf("\ndependent multiply-add: %.2f ns now, %.2f ns before (%.2fx), %.2f ns in doubles\n", quick, before,
                before / quick, native);
  benchmark::Shutdown();
  return 0;
}
