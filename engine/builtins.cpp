#include "engine/builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/faults.h"
#include "engine/interpreter.h"
#include "engine/operand_stack.h"
#include "lang/compiled_model.h"
#include "lang/lexer.h"
#include "lang/names.h"
#include "platform/heap.h"
#include "platform/real6.h"

namespace vimra::engine {
namespace {

using platform::Abs;
using platform::Real6;

constexpr Real6 kZero;
constexpr Real6 kHalf = Real6::Exact(0.5);
constexpr Real6 kOne = Real6::Exact(1);
constexpr Real6 kHighestOrder = Real6::Exact(3.5);  // orders lie strictly between 0.5 and this
constexpr Real6 kFakLimit = Real6::Exact(33.5);
constexpr Real6 kTinyPivot = Real6::Exact(0x1.79ca10c924p-67);  // 1.0E-20
// 1 - 2^-40: the largest real below 1 with a 40-bit mantissa.
constexpr Real6 kLargestBelowOne = Real6::Exact(1.0 - 0x1p-40);

// 34! is beyond the format, so every later factor would only repeat the
// overflow; stopping there keeps FAK of a huge argument from looping for
// billions of multiplications in the plain evaluator.
constexpr int kFirstOverflowingFactorial = 34;

Real6 Fraction(Real6 x) {
  const Real6 fraction = x - Floor(x);
  // A tiny negative x leaves 1 - |x|, which rounds up to 1; the promise is a
  // fraction below 1, and this is the nearest value that keeps it.
  return fraction < kOne ? fraction : kLargestBelowOne;
}

Real6 RoundHalfAway(Real6 x) {
  const Real6 whole = platform::Int(Abs(x) + kHalf);
  return x < kZero ? -whole : whole;
}

Real6 Sign(Real6 x) {
  if (x > kZero) return kOne;
  if (x < kZero) return -kOne;
  return kZero;
}

// Worked out directly rather than as ln x / ln 10: the quotient of two rounded
// logarithms misses some whole powers of ten by the last bit, and
// INT(LOG(100000)) must be 5. At x <= 0 Ln records the logarithm fault the
// plain evaluator reports.
Real6 Log10(Real6 x) {
  if (x <= kZero) return platform::Ln(x);
  return Real6::FromDouble(static_cast<double>(std::log10(static_cast<long double>(x.ToDouble()))));
}

// A value given.
bool Give(Real6& result, Real6 value) {
  result = value;
  return true;
}

// A refusal: the run-time code reported, no value.
bool Refuse(ModelRun& run, std::uint8_t code) {
  ReportRunTimeError(run, code);
  return false;
}

bool Factorial(ModelRun& run, Real6 x, bool checking, Real6& product) {
  if (checking) {
    if (x < kZero) return Refuse(run, FakOfNegative);
    if (x >= kFakLimit) return Refuse(run, FakOverflow);
  }
  std::int32_t n = 0;
  // Only the plain evaluator gets here with a number beyond 32 bits; such an
  // argument ends the run with FAK's own code, never the program.
  if (!platform::Trunc(NearestWhole(x), n)) return Refuse(run, FakOverflow);
  product = kOne;
  for (int k = 2; k <= std::min(n, kFirstOverflowingFactorial); ++k) product = product * Real6::FromInt(k);
  return true;
}

// --- the table functions ------------------------------------------------------

lang::TableDescriptor* TableOf(ModelRun& run, std::uint8_t name) {
  return name <= lang::MaxNames ? run.model.tables[name] : nullptr;
}

// The points a table function sees: the smaller of the two sizes, read anew
// at every evaluation since the model may resize a table while it runs.
int PointCount(ModelRun& run, const lang::StatementNode& node) {
  const lang::TableDescriptor* xs = TableOf(run, node.xTable);
  const lang::TableDescriptor* ys = TableOf(run, node.yTable);
  if (!xs || !ys) return 0;
  return std::min(xs->size, ys->size);
}

bool OrderInRange(Real6 order) { return kHalf < order && order < kHighestOrder; }

// x has passed a range test, so its nearest whole number fits.
int WholeOf(Real6 x) {
  std::int32_t whole = 0;
  platform::Trunc(NearestWhole(x), whole);
  return whole;
}

// The sorted index of an INTERPOLATE node lives on the heap with the compiled
// model: entry 0 the points it has room for, entry 1 the number of points it
// was built for, then the point numbers in ascending order of their x values.
// Handed out from entry 1 on, so that position p of the order is entry p.
constexpr std::size_t kIndexHeader = 2;

const std::uint16_t* SortedIndex(platform::Arena& arena, lang::StatementNode& node, const lang::TableDescriptor& xs,
                                 const lang::TableDescriptor& ys, int n) {
  std::uint16_t* block = node.indexCache;
  if (block && block[1] == n) return block + 1;
  // Built once for the node, rebuilt only when the model has resized one of
  // its tables. Room for as many points as the tables can ever hold means a
  // rebuild never has to take more of the heap.
  if (!block || block[0] < n) {
    const int room = std::max<int>(n, std::min(xs.room, ys.room));
    void* fresh = platform::HeapAlloc(arena, (kIndexHeader + static_cast<std::size_t>(room)) * sizeof(std::uint16_t));
    if (!fresh) return nullptr;
    block = static_cast<std::uint16_t*>(fresh);
    block[0] = static_cast<std::uint16_t>(room);
    node.indexCache = block;
  }
  std::uint16_t* order = block + kIndexHeader;
  for (int p = 0; p < n; ++p) order[p] = static_cast<std::uint16_t>(p + 1);
  std::sort(order, order + n, [&xs](std::uint16_t a, std::uint16_t b) { return xs.Element(a) < xs.Element(b); });
  block[1] = static_cast<std::uint16_t>(n);
  return block + 1;
}

void Interpolate(ModelRun& run, lang::StatementNode& node) {
  const Real6 order = Pop(run);
  if (!OrderInRange(order)) return ReportRunTimeError(run, IllegalInterpolationOrder);
  const int m = WholeOf(order);
  const Real6 x = Pop(run);
  const int n = PointCount(run, node);
  if (m > n - 1) return ReportRunTimeError(run, TableTooSmallToInterpolate);
  const lang::TableDescriptor& xs = *TableOf(run, node.xTable);
  const lang::TableDescriptor& ys = *TableOf(run, node.yTable);
  const std::uint16_t* index = SortedIndex(run.model.arena, node, xs, ys, n);
  if (!index) return ReportRunTimeError(run, InterpolationFailed);

  int lo = 1;
  int hi = n;
  while (hi - 1 > lo) {
    const int mid = (lo + hi) / 2;
    if (xs.Element(index[mid]) < x) lo = mid;
    else hi = mid;
  }
  int first;
  if (lo <= (m - 1) / 2) first = 1;
  else if (hi > n - m / 2) first = n - m;
  else first = lo - (m - 1) / 2;

  // Neville's scheme along the first chosen point; d holds the corrections
  // that walk down from it.
  std::array<Real6, 4> px, c, d;
  for (int j = 0; j <= m; ++j) {
    const std::uint16_t point = index[first + j];
    px[j] = xs.Element(point);
    c[j] = d[j] = ys.Element(point);
  }
  Real6 p = c[0];
  for (int i = 1; i <= m; ++i) {
    for (int j = 0; j <= m - i; ++j) {
      const Real6 ho = px[j] - x;
      const Real6 hp = px[j + i] - x;
      const Real6 w = d[j + 1] - c[j];
      const Real6 den = ho - hp;
      if (Abs(den) < kOne && Abs(w) > Abs(den) * ValueLimit) {
        ReportRunTimeError(run, InterpolationFailed);
        return Push(run, p);
      }
      const Real6 q = w / den;
      c[j] = hp * q;
      d[j] = ho * q;
    }
    p = p + d[0];
  }
  Push(run, p);
}

using Matrix = std::array<std::array<Real6, 4>, 4>;
using Vector = std::array<Real6, 4>;

// Solves a x = b for rows and columns 0..size-1 by Crout's LU decomposition
// with partial pivoting and implicit row scaling; b becomes x.
bool SolveByLu(ModelRun& run, Matrix& a, Vector& b, int size) {
  Vector scale;
  for (int i = 0; i < size; ++i) {
    Real6 big;
    for (int j = 0; j < size; ++j) big = std::max(big, Abs(a[i][j]));
    if (big.IsZero()) {
      ReportRunTimeError(run, FitFailed);
      return false;
    }
    scale[i] = kOne / big;
  }
  std::array<int, 4> exchange{};
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < j; ++i) {
      Real6 sum = a[i][j];
      for (int k = 0; k < i; ++k) sum = sum - a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    // Strictly larger, so that of equal candidates the first row wins.
    Real6 big;
    int pivot = j;
    for (int i = j; i < size; ++i) {
      Real6 sum = a[i][j];
      for (int k = 0; k < j; ++k) sum = sum - a[i][k] * a[k][j];
      a[i][j] = sum;
      const Real6 weight = scale[i] * Abs(sum);
      if (weight > big) {
        big = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap(a[pivot], a[j]);
      scale[pivot] = scale[j];
    }
    exchange[j] = pivot;
    if (a[j][j].IsZero()) a[j][j] = kTinyPivot;
    if (j != size - 1) {
      const Real6 inverse = kOne / a[j][j];
      for (int i = j + 1; i < size; ++i) a[i][j] = a[i][j] * inverse;
    }
  }
  for (int i = 0; i < size; ++i) {
    Real6 sum = b[exchange[i]];
    b[exchange[i]] = b[i];
    for (int j = 0; j < i; ++j) sum = sum - a[i][j] * b[j];
    b[i] = sum;
  }
  for (int i = size - 1; i >= 0; --i) {
    Real6 sum = b[i];
    for (int j = i + 1; j < size; ++j) sum = sum - a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
  return true;
}

// The least-squares polynomial of order m through the node's points, into its
// coefficient block. On failure the block is left as it was; the caller keeps
// the node's order at 0 then, so nothing reads it as a fit.
bool ComputeFit(ModelRun& run, lang::StatementNode& node, int m, bool checking) {
  const int n = PointCount(run, node);
  if (m > n - 1) {
    ReportRunTimeError(run, TableTooSmallToFit);
    return false;
  }
  const lang::TableDescriptor& xs = *TableOf(run, node.xTable);
  const lang::TableDescriptor& ys = *TableOf(run, node.yTable);
  const Real6 highestPower = Real6::FromInt(2 * m + 1);
  const Real6 order = Real6::FromInt(m);

  Matrix sums{};
  Vector rhs{};
  for (int i = 1; i <= n; ++i) {
    const Real6 x = xs.Element(i);
    const Real6 y = ys.Element(i);
    if (checking) {
      const Real6 lnX = platform::Ln(Abs(x) + kOne);
      const Real6 lnY = platform::Ln(Abs(y) + kOne);
      const Real6 largest = std::max(highestPower * lnX, lnY + order * lnX);
      // The point would be left out, but the fit has failed all the same and
      // the run stops after this node, so the rest is not worth summing.
      if (largest.ToDouble() >= LnValueLimit) {
        ReportRunTimeError(run, FitFailed);
        return false;
      }
    }
    Real6 p = kOne;
    for (int k = 0; k <= m; ++k) {
      sums[k][0] = sums[k][0] + p;
      rhs[k] = rhs[k] + y * p;
      p = p * x;
    }
    for (int k = 1; k <= m; ++k) {
      sums[m][k] = sums[m][k] + p;
      p = p * x;
    }
  }
  // Only the first column and the last row were summed; every other element
  // is a power sum already there, one step down the anti-diagonal.
  for (int r = m; r >= 1; --r) {
    for (int col = 1; col <= m; ++col) sums[r - 1][col] = sums[r][col - 1];
  }
  if (!SolveByLu(run, sums, rhs, m + 1)) return false;
  Vector& a = node.coefficients->coefficients;
  for (int k = 0; k < 4; ++k) a[k] = k <= m ? rhs[k] : kZero;
  return true;
}

void FitPolynomial(ModelRun& run, lang::StatementNode& node, bool checking) {
  Real6 k;
  if (node.kind == lang::KindCoeffOne) k = Pop(run);
  const Real6 order = Pop(run);
  if (!OrderInRange(order)) return ReportRunTimeError(run, IllegalFitOrder);
  const int m = WholeOf(order);
  int kk = 0;
  if (node.kind == lang::KindCoeffOne) {
    if (!(-kHalf < k && k < Real6::FromInt(m) + kHalf)) return ReportRunTimeError(run, CoefficientOutsideTable);
    kk = WholeOf(k);
  }
  // The compiler gives every fit node its block; one made by other means gets
  // it here, once.
  if (!node.coefficients) node.coefficients = platform::HeapNew<lang::CoefficientCache>(run.model.arena);
  if (!node.coefficients) return ReportRunTimeError(run, FitFailed);
  if (node.cachedOrder != m) {
    // A failed fit leaves the order at 0, so the next evaluation tries again
    // instead of using what is in the block.
    node.cachedOrder = 0;
    if (!ComputeFit(run, node, m, checking)) return;
    // Coefficients summed through an overflow are no fit either: the plain
    // evaluator stops this run for the fault, and the next run must not find
    // them as if computed.
    if (FaultCode == platform::NoFault) node.cachedOrder = static_cast<std::uint8_t>(m);
  }
  const Vector& a = node.coefficients->coefficients;

  switch (node.kind) {
    case lang::KindFit: {
      const Real6 x = Pop(run);
      // Where the polynomial's value could overflow, FIT answers 0 and lets
      // the run go on.
      const Real6 magnitude = platform::Ln(Abs(a[m]) + kOne) + Real6::FromInt(m) * platform::Ln(Abs(x) + kOne);
      if (magnitude.ToDouble() >= LnValueLimit) return Push(run, kZero);
      Real6 p;
      for (int j = m; j >= 0; --j) p = a[j] + p * x;
      return Push(run, p);
    }
    case lang::KindCoeffAll:
      for (int j = m; j >= 0; --j) Push(run, a[j]);
      return Push(run, Real6::FromInt(m));
    default:
      return Push(run, a[kk]);
  }
}

}  // namespace

bool FunctionValue(ModelRun& run, std::uint8_t code, Real6 x, bool checking, Real6& result) {
  switch (code) {
    case lang::TokSin:
      return Give(result, platform::Sin(x));
    case lang::TokCos:
      return Give(result, platform::Cos(x));
    case lang::TokTan: {
      const Real6 sine = platform::Sin(x);
      const Real6 cosine = platform::Cos(x);
      // The plain evaluator's zero cosine and overflow are the division's faults.
      if (checking && Abs(sine) > Abs(cosine) * ValueLimit) return Refuse(run, TanOverflow);
      return Give(result, sine / cosine);
    }
    case lang::TokAtn:
      return Give(result, platform::ArcTan(x));
    case lang::TokLn:
      if (checking && x <= kZero) return Refuse(run, LogOfNonPositive);
      return Give(result, platform::Ln(x));
    case lang::TokLog:
      if (checking && x <= kZero) return Refuse(run, LogOfNonPositive);
      return Give(result, Log10(x));
    case lang::TokExp:
      if (checking && x.ToDouble() > LnValueLimit) return Refuse(run, ExpOverflow);
      if (x.ToDouble() < -LnValueLimit) return Give(result, kZero);
      return Give(result, platform::Exp(x));
    case lang::TokSqr:
      if (checking && x < kZero) return Refuse(run, SqrOfNegative);
      return Give(result, platform::Sqrt(x));
    case lang::TokAbs:
      return Give(result, Abs(x));
    case lang::TokInt:
      return Give(result, Floor(x));
    case lang::TokRound:
      return Give(result, RoundHalfAway(x));
    case lang::TokFrak:
      return Give(result, Fraction(x));
    case lang::TokFak:
      return Factorial(run, x, checking, result);
    case lang::TokSgn:
      return Give(result, Sign(x));
    default:
      return Refuse(run, IllegalOpcode);
  }
}

void ApplyFunction(ModelRun& run, std::uint8_t code, bool checking) {
  if (code == lang::TokRandom) return Push(run, platform::Random(run.model.randomState));
  const Real6 x = Pop(run);
  Real6 result;
  if (FunctionValue(run, code, x, checking, result)) Push(run, result);
}

void ApplyTableFunction(ModelRun& run, lang::StatementNode& node, bool checking) {
  switch (node.kind) {
    case lang::KindInterpolate:
      return Interpolate(run, node);
    case lang::KindFit:
    case lang::KindCoeffAll:
    case lang::KindCoeffOne:
      return FitPolynomial(run, node, checking);
    default:
      return ReportRunTimeError(run, IllegalOpcode);
  }
}

}  // namespace vimra::engine
