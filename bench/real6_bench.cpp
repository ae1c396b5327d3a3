// The 6-byte arithmetic's quick rounding beside the operations as first
// written: a chain of dependent multiply-adds both ways, and the throughput
// of comparing the two bit for bit; the functions' double path beside their
// long double one.
//
//   real6_bench [benchmark flags]      the benchmarks
//   real6_bench --compare N [SEED]     N operand pairs through + - * / both
//                                      ways; exit status 1 at a difference
//   real6_bench --functions N [SEED]   N arguments through each function
//                                      both ways, and the ones whose long
//                                      double value lies nearest a tie;
//                                      exit status 1 at a difference

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// Arguments where models use the functions: angles and exponents of a few
// units, logarithms of positive values up to a hundred.
std::vector<Real6> FunctionArguments(bool positive) {
  std::mt19937_64 random(3);
  std::vector<Real6> arguments(1024);
  for (Real6& x : arguments) {
    const double unit = static_cast<double>(random() >> 11) * 0x1p-53;
    x = Real6::FromDouble(positive ? 100.0 * unit + 1E-3 : 20.0 * unit - 10.0);
  }
  return arguments;
}

// One item is one call; the calls do not wait for each other.
void FunctionCalls(benchmark::State& state, Real6 (*f)(Real6), bool positive) {
  const std::vector<Real6> arguments = FunctionArguments(positive);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(arguments[i]));
    i = (i + 1) & (arguments.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

namespace wide = vimra::platform::real6_wide;
BENCHMARK_CAPTURE(FunctionCalls, Sin, vimra::platform::Sin, false);
BENCHMARK_CAPTURE(FunctionCalls, WideSin, wide::Sin, false);
BENCHMARK_CAPTURE(FunctionCalls, Cos, vimra::platform::Cos, false);
BENCHMARK_CAPTURE(FunctionCalls, WideCos, wide::Cos, false);
BENCHMARK_CAPTURE(FunctionCalls, ArcTan, vimra::platform::ArcTan, false);
BENCHMARK_CAPTURE(FunctionCalls, WideArcTan, wide::ArcTan, false);
BENCHMARK_CAPTURE(FunctionCalls, Ln, vimra::platform::Ln, true);
BENCHMARK_CAPTURE(FunctionCalls, WideLn, wide::Ln, true);
BENCHMARK_CAPTURE(FunctionCalls, Exp, vimra::platform::Exp, false);
BENCHMARK_CAPTURE(FunctionCalls, WideExp, wide::Exp, false);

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

// How far a long double value lies from a 40-bit halfway point, in units of
// its 41st bit: 0 on a tie, 0.5 on a 40-bit value.
long double TieDistance(long double value) {
  int exponent = 0;
  const long double scaled = std::ldexp(std::frexp(std::fabs(value), &exponent), 41);
  return std::fabs(scaled - std::floor(scaled) - 0.5L);
}

int CompareFunctions(long long arguments, std::uint64_t seed) {
  constexpr int kKept = 4;
  int status = 0;
  for (const reference::Function& f : reference::Functions) {
    reference::ArgumentSource source(seed);
    struct Near {
      long double distance;
      Real6 x;
    };
    std::vector<Near> nearest;
    long long inWindow = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < arguments; ++i) {
      const Real6 x = source.Next();
      if (!reference::SameFunctionResult(f, x)) {
        std::printf("%s: difference at argument %lld: %a\n", f.name, i, x.ToDouble());
        status = 1;
        break;
      }
      const double value = f.inDouble(x.ToDouble());
      if (reference::DistanceFromHalfway(value) <= 32) ++inWindow;
      const long double wide = [&] {
        switch (f.name[0]) {
          case 'S': return std::sin(static_cast<long double>(x.ToDouble()));
          case 'C': return std::cos(static_cast<long double>(x.ToDouble()));
          case 'A': return std::atan(static_cast<long double>(x.ToDouble()));
          case 'L': return std::log(static_cast<long double>(x.ToDouble()));
          default: return std::exp(static_cast<long double>(x.ToDouble()));
        }
      }();
      if (!std::isfinite(wide) || wide == 0.0L) continue;
      const long double distance = TieDistance(wide);
      if (nearest.size() < kKept || distance < nearest.back().distance) {
        if (nearest.size() == kKept) nearest.pop_back();
        nearest.push_back({distance, x});
        std::sort(nearest.begin(), nearest.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %lld arguments the same, %.1f s, %.2f %% near a tie in double; nearest ties:", f.name, arguments,
                seconds, 100.0 * static_cast<double>(inWindow) / static_cast<double>(arguments));
    for (const Near& n : nearest) std::printf(" %a (%.3Lg)", n.x.ToDouble(), n.distance);
    std::printf("\n");
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--compare") == 0)
    return Compare(std::atoll(argv[2]), argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
  if (argc >= 3 && std::strcmp(argv[1], "--functions") == 0)
    return CompareFunctions(std::atoll(argv[2]), argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
  benchmark::Initialize(&argc, argv);
  PerItemReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double quick = reporter.NanosecondsPerItem("Real6MultiplyAdd");
  const double before = reporter.NanosecondsPerItem("ReferenceMultiplyAdd");
  const double native = reporter.NanosecondsPerItem("NativeMultiplyAdd");
  if (quick > 0 && before > 0 && native > 0)
    std::printf("\ndependent multiply-add: %.2f ns now, %.2f ns before (%.2fx), %.2f ns in doubles\n", quick, before,
                before / quick, native);
  std::printf("\nfunctions, double path against long double path:");
  for (const char* name : {"Sin", "Cos", "ArcTan", "Ln", "Exp"}) {
    const double now = reporter.NanosecondsPerItem(std::string("FunctionCalls/") + name);
    const double wide = reporter.NanosecondsPerItem(std::string("FunctionCalls/Wide") + name);
    if (now > 0 && wide > 0) std::printf(" %s %.1f ns, %.1f ns (%.1fx);", name, now, wide, wide / now);
  }
  std::printf("\n");
  benchmark::Shutdown();
  return 0;
}
