#include "restart/numerics/perturb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "restart/record/record_layout.h"
#include "tests/support/real_looking_record.h"

namespace restart {
namespace {

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The first outputs from state 0, as the generator's authors publish them.
TEST(Perturb, SplitMix64KnownOutputs) {
  SplitMix64 generator(0);
  EXPECT_EQ(generator.Next(), 0xE220A8397B1DCDAFu);
  EXPECT_EQ(generator.Next(), 0x6E789E6AA1B965F4u);
  EXPECT_EQ(generator.Next(), 0x06C45D188009454Fu);
  // Output n without the ones before it, also where the state wraps.
  SplitMix64 wrapping(~std::uint64_t{0} - 5);
  for (std::uint64_t n = 1; n <= 20; ++n) {
    EXPECT_EQ(wrapping.Next(), SplitMix64::Output(~std::uint64_t{0} - 5, n)) << n;
  }
}

struct Moments {
  double mean = 0;
  double sd = 0;
};

template <typename Draw>
Moments MomentsOf(int count, Draw draw) {
  double sum = 0, squares = 0;
  for (int i = 0; i < count; ++i) {
    const double x = draw(i);
    sum += x;
    squares += x * x;
  }
  const double mean = sum / count;
  return {mean, std::sqrt(squares / count - mean * mean)};
}

// Seeded, so the figures are the same on every run; the bounds are four
// standard errors or more, so that they hold for any sound normal.
TEST(Perturb, NormalDeviatesAreStandardNormal) {
  constexpr int kCount = 200000;
  SplitMix64 draws(42);
  int within_one = 0;
  const Moments z = MomentsOf(kCount, [&](int) {
    const double x = StandardNormal(draws);
    if (std::fabs(x) < 1) ++within_one;
    return x;
  });
  EXPECT_NEAR(z.mean, 0, 0.01);
  EXPECT_NEAR(z.sd, 1, 0.007);
  EXPECT_NEAR(within_one / double{kCount}, 0.6826895, 0.005);
}

TEST(Perturb, FactorsHaveMeanOneAndTheRelativeSd) {
  struct Case {
    double relative_sd;
    double variance;  // ln(1 + REL^2), by hand
  };
  const Case cases[] = {{0.05, 0.00249688019858719897}, {0.3, 0.0861776962410523}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative_sd);
    const Lognormal lognormal = LognormalOfRelativeSd(c.relative_sd);
    EXPECT_NEAR(lognormal.sigma * lognormal.sigma / c.variance, 1, 1e-15);
    EXPECT_NEAR(lognormal.mu / (-c.variance / 2), 1, 1e-15);
    constexpr int kCount = 100000;
    const Moments factors = MomentsOf(kCount, [&](int i) {
      return MemberFactor(lognormal, 7, 1 + i / kValueCount, i % kValueCount);
    });
    EXPECT_NEAR(factors.mean, 1, 4 * c.relative_sd / std::sqrt(kCount));
    EXPECT_NEAR(factors.sd / c.relative_sd, 1, 0.02);
  }
  // No spread: every factor is 1 exactly.
  const Lognormal none = LognormalOfRelativeSd(0);
  for (int k = 0; k < kValueCount; ++k) EXPECT_EQ(MemberFactor(none, 1, 1, k), 1.0) << k;
}

// A value's factor is its own: another seed, member or value number gives
// another factor.
TEST(Perturb, FactorsDependOnSeedMemberAndValue) {
  const Lognormal lognormal = LognormalOfRelativeSd(0.1);
  const double factor = MemberFactor(lognormal, 1, 1, 98);
  EXPECT_NE(factor, MemberFactor(lognormal, 2, 1, 98));
  EXPECT_NE(factor, MemberFactor(lognormal, 1, 2, 98));
  EXPECT_NE(factor, MemberFactor(lognormal, 1, 1, 99));
  EXPECT_EQ(factor, MemberFactor(lognormal, 1, 1, 98));
}

TEST(Perturb, ChosenValuesScaledOthersBitIdentical) {
  std::vector<double> base = testing::RealLookingRecord();
  base[1] = -0.0;
  base[2] = 0.0;
  base[3] = -2.5;
  base[4] = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});  // a NaN, not chosen
  const std::vector<int> chosen = {0, 1, 2, 3, 98, 360};
  const Lognormal lognormal = LognormalOfRelativeSd(0.05);
  const PerturbedMember member = PerturbMember(base, chosen, lognormal, 11, 3);
  ASSERT_FALSE(member.refused_index);
  ASSERT_EQ(member.values.size(), base.size());
  for (int k = 0; k < kValueCount; ++k) {
    SCOPED_TRACE(kVariableNames[k]);
    const double value = base[k];
    const double got = member.values[k];
    if (std::find(chosen.begin(), chosen.end(), k) == chosen.end()) {
      EXPECT_EQ(Bits(got), Bits(value));
    } else if (value == 0) {
      EXPECT_EQ(Bits(got), Bits(value));  // zero of its sign
    } else {
      EXPECT_EQ(got, value * MemberFactor(lognormal, 11, 3, k));
      EXPECT_NE(got, value);
      EXPECT_EQ(std::signbit(got), std::signbit(value));
    }
  }
}

TEST(Perturb, AProductThatIsNoFiniteNumberOrLosesItsValueRefusesTheMember) {
  const Lognormal wide = LognormalOfRelativeSd(1);
  // Find factors above 2 and below 1/2 among the first values.
  int above = -1, below = -1;
  for (int k = 0; k < kValueCount; ++k) {
    const double factor = MemberFactor(wide, 5, 1, k);
    if (factor > 2 && above < 0) above = k;
    if (factor < 0.5 && below < 0) below = k;
  }
  ASSERT_GE(above, 0);
  ASSERT_GE(below, 0);
  std::vector<double> base(kValueCount, 1.0);
  base[above] = std::numeric_limits<double>::max();
  const std::vector<int> all = [] {
    std::vector<int> indices;
    for (int k = 0; k < kValueCount; ++k) indices.push_back(k);
    return indices;
  }();
  EXPECT_EQ(PerturbMember(base, all, wide, 5, 1).refused_index, above);
  base[above] = 1;
  base[below] = 0x1p-1074;  // the smallest subnormal, times less than 1/2: zero
  EXPECT_EQ(PerturbMember(base, all, wide, 5, 1).refused_index, below);
  base[below] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(PerturbMember(base, all, wide, 5, 1).refused_index, below);
}

}  // namespace
}  // namespace restart
