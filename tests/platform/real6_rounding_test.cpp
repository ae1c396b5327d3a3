// The quick rounding of + - * / against the operations as first written,
// bit for bit and fault for fault. The comparison tool in bench/ runs the
// same on far more pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/real6.h"
#include "real6_reference.h"

namespace vimra::platform {
namespace {

// Every pair of the values where rounding and range meet: zero, the ends of
// the range and their neighbours, the binade edges around one, and sums and
// products that land on a halfway point, exactly or just beside it.
TEST(Real6Rounding, EveryEdgeRoundsAsBefore) {
  const double ulp = 0x1p-39;
  const std::vector<double> magnitudes = {
      0x1p-128, 0x1.0000000002p-128, 0x1.8p-128, 0x1p-127, 0x1.fffffffffep-128,  // the small end
      0x1.fffffffffep126, 0x1.fffffffffcp126, 0x1p126, 0x1p125, 0x1.8p126,        // the large end
      1.0, 1.0 + ulp, 2.0 - ulp, 0.5, 0.75, 3.0, 1.0 + 0x1p-20, 1.0 + 0x1p-20 + ulp,
      0x1p-40, 0x1p-41, 0x1.8p-40, ulp, 0x1p-52, 0x1p-53, 0x1p-60, 1.0 / 3.0 - std::fmod(1.0 / 3.0, 0x1p-41),
      6.0, 1E-3, 0x1p-64, 0x1p64, 0x1p63 + 0x1p24, 0x1p-13, 0x1.0000000001p0 - 0x1p-40,
      0x1p86, 0x1.8p86, 0x1.0000000002p86, 0x1p-167, 0x1.8p-168,  // half a unit at either end
  };
  std::vector<Real6> values{Real6()};
  for (const double m : magnitudes)
    for (const double sign : {1.0, -1.0}) values.push_back(Real6::FromDouble(sign * m));
  for (const Real6 a : values)
    for (const Real6 b : values) ASSERT_TRUE(reference::SameResults(a, b)) << a.ToDouble() << " " << b.ToDouble();
}

// A sum with one operand half a unit of the other: a true tie, settled to
// even; a third operand a little beyond takes the tie off.
TEST(Real6Rounding, TiesGoToEvenAndNearTiesToTheNearerSide) {
  reference::PairSource source(7);
  for (int i = 0; i < 20000; ++i) {
    Real6 a, b;
    source.Next(a, b);
    if (a.IsZero()) continue;
    int exponent = 0;
    std::frexp(a.ToDouble(), &exponent);
    for (const double offset : {0.0, 0x1p-60, -0x1p-60}) {
      const Real6 half = Real6::FromDouble(std::ldexp(1.0 + offset, exponent - 41));
      ASSERT_TRUE(reference::SameResults(a, half)) << a.ToDouble();
      ASSERT_TRUE(reference::SameResults(a, -half)) << a.ToDouble();
    }
  }
}

TEST(Real6Rounding, ARandomSampleRoundsAsBefore) {
  reference::PairSource source(2026);
  for (int i = 0; i < 1'000'000; ++i) {
    Real6 a, b;
    source.Next(a, b);
    ASSERT_TRUE(reference::SameResults(a, b)) << a.ToDouble() << " " << b.ToDouble();
    ASSERT_TRUE(reference::SameResults(b, a)) << b.ToDouble() << " " << a.ToDouble();
  }
}

}  // namespace
}  // namespace vimra::platform
