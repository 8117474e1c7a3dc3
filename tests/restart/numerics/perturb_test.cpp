/*
 * Checks how a restart record is perturbed into ensemble members. SplitMix64 draws 64-bit numbers,
 * StandardNormal turns them into normal deviates, and LognormalOfRelativeSd gives a lognormal
 * whose factors have mean 1 and the asked relative spread. MemberFactor and StreamFactor fix each
 * factor by seed, member and value or shared stream. PerturbMember multiplies the chosen values of
 * a base record by these factors as a PerturbPlan directs: per value, layer or group, carbon
 * coupled with nitrogen, and within a description's bounds. It redraws a factor or refuses the
 * member when a product fails.
 */
#include "restart/numerics/perturb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/description_file.h"
#include "restart/record/variable_names.h"
#include "tests/support/real_looking_record.h"

namespace restart {
namespace {

// The bit pattern of a double, so -0, 0 and NaNs compare exactly.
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
  // The variance is the mean of squares less the squared mean, divided by count rather than count
  // - 1.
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
  // With 200,000 draws the mean's standard error is about 0.0022, so 0.01 is about four and a half
  // of them; 0.6826895 is a normal's share within one sd.
  EXPECT_NEAR(z.mean, 0, 0.01);
  EXPECT_NEAR(z.sd, 1, 0.007);
  EXPECT_NEAR(within_one / double{kCount}, 0.6826895, 0.005);
}

TEST(Perturb, FactorsHaveMeanOneAndTheRelativeSd) {
  struct Case {
    double relative_sd;
    double variance;  // ln(1 + REL^2), by hand
  };
  // These are ln(1 + 0.05^2) = ln(1.0025) and ln(1 + 0.3^2) = ln(1.09).
  const Case cases[] = {{0.05, 0.00249688019858719897}, {0.3, 0.0861776962410523}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative_sd);
    const Lognormal lognormal = LognormalOfRelativeSd(c.relative_sd);
    // sigma^2 must be the variance and mu minus half of it, which makes the factors' mean exp(mu +
    // sigma^2 / 2) equal to 1.
    EXPECT_NEAR(lognormal.sigma * lognormal.sigma / c.variance, 1, 1e-15);
    EXPECT_NEAR(lognormal.mu / (-c.variance / 2), 1, 1e-15);
    constexpr int kCount = 100000;
    const Moments factors = MomentsOf(kCount, [&](int i) {
      // Draw i is member 1 + i / kValueCount and value i % kValueCount, so the 100,000 factors
      // span about 277 members of seed 7.
      return MemberFactor(lognormal, 7, 1 + i / kValueCount, i % kValueCount);
    });
    // Four standard errors of the mean, relative_sd / sqrt(kCount).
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
  // The same arguments give the same factor, whatever calls came before.
  EXPECT_EQ(factor, MemberFactor(lognormal, 1, 1, 98));
}

TEST(Perturb, ChosenValuesScaledOthersBitIdentical) {
  std::vector<double> base = testing::RealLookingRecord();
  // Signed zeros, a negative value and a NaN among the first values, so both chosen and unchosen
  // ones cover these kinds.
  base[1] = -0.0;
  base[2] = 0.0;
  base[3] = -2.5;
  base[4] = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});  // a NaN, not chosen
  // Index 4, the NaN, is left out of the chosen list, and 360 is the record's last value.
  const std::vector<int> chosen = {0, 1, 2, 3, 98, 360};
  const Lognormal lognormal = LognormalOfRelativeSd(0.05);
  const PerturbedMember member = PerturbMember(base, chosen, lognormal, 11, 3);
  ASSERT_FALSE(member.refused_index);
  ASSERT_EQ(member.values.size(), base.size());
  for (int k = 0; k < kValueCount; ++k) {
    SCOPED_TRACE(kVariableNames[k]);
    const double value = base[k];
    const double got = member.values[k];
    // Unchosen values, the NaN among them, must keep their bits.
    if (std::find(chosen.begin(), chosen.end(), k) == chosen.end()) {
      EXPECT_EQ(Bits(got), Bits(value));
    } else if (value == 0) {
      EXPECT_EQ(Bits(got), Bits(value));  // zero of its sign
    } else {
      // A chosen nonzero value is its product with its own MemberFactor rounded once; it differs
      // from the base and keeps its sign.
      EXPECT_EQ(got, value * MemberFactor(lognormal, 11, 3, k));
      EXPECT_NE(got, value);
      EXPECT_EQ(std::signbit(got), std::signbit(value));
    }
  }
}

TEST(Perturb, AProductThatIsNoFiniteNumberOrLosesItsValueRefusesTheMember) {
  // Relative sd 1 spreads factors wide enough that one above 2 and one below 1/2 are expected
  // among the 361 values of seed 5, member 1.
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
  // The largest double times a factor above 2 overflows to infinity, so the member is refused at
  // that index. Every other value is 1 and scales to a finite nonzero number.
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
  // A NaN among the chosen values refuses the member too.
  base[below] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(PerturbMember(base, all, wide, 5, 1).refused_index, below);
}


int Index(std::string_view name) { return RequireValueIndex(name); }

std::vector<int> AllValues() {
  std::vector<int> indices;
  for (int k = 0; k < kValueCount; ++k) indices.push_back(k);
  return indices;
}

// The factor that value `name` of `member` was multiplied by.
double FactorOf(const PerturbedMember& member, const std::vector<double>& base, std::string_view name) {
  // Dividing by the base recovers the factor only up to rounding, which is enough to tell two
  // factors apart.
  return member.values[Index(name)] / base[Index(name)];
}

TEST(Perturb, SharedFactorsPerLayerPerGroupAndCoupled) {
  const std::vector<double> base = testing::RealLookingRecord();
  const Lognormal lognormal = LognormalOfRelativeSd(0.2);
  struct Case {
    const char* what;
    PerturbPlan plan;
    std::vector<std::pair<std::string_view, std::string_view>> same;
    std::vector<std::pair<std::string_view, std::string_view>> different;
  };
  // Per layer, values of the same layer number share a factor across groups, while variables
  // outside layers keep their own. Per group, the ten layers share one factor. Coupling makes a
  // carbon value and its nitrogen counterpart share.
  const Case cases[] = {
      {"per value", {PerturbUnit::kValue, false},
       {},
       {{"soil1c1", "soil1c2"}, {"leafc", "leafn"}, {"soil1c3", "soilw3"}}},
      {"per layer", {PerturbUnit::kLayer, false},
       {{"soil1c3", "soilw3"}, {"NH43", "cwdn3"}, {"litr1c3", "litr1n3"}},
       {{"soil1c3", "soil1c4"}, {"leafc", "leafn"}, {"snoww", "canopyw"}}},
      {"per group", {PerturbUnit::kGroup, false},
       {{"soil1c1", "soil1c10"}, {"NO31", "NO35"}},
       {{"soil1c1", "soil2c1"}, {"soil1c1", "soil1n1"}, {"leafc", "leafn"}}},
      {"per value, coupled", {PerturbUnit::kValue, true},
       {{"leafc", "leafn"}, {"yield", "yieldn"}, {"soil2c7", "soil2n7"}, {"cpool", "npool"}},
       {{"soil2c7", "soil2c8"}, {"NH41", "NO31"}}},
      {"per group, coupled", {PerturbUnit::kGroup, true},
       {{"litr1c1", "litr1n10"}, {"STDBc_leaf", "STDBn_leaf"}},
       {{"litr1c1", "litr2c1"}, {"NH41", "soil1n1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PerturbedMember member = PerturbMember(base, AllValues(), lognormal, 3, 2, c.plan);
    ASSERT_FALSE(member.refused_index);
    for (const auto& [a, b] : c.same) {
      SCOPED_TRACE(std::string(a) + " and " + std::string(b));
      // One factor, each product rounded once.
      const double factor = StreamFactor(lognormal, 3, 2, FactorStream(Index(a), c.plan));
      EXPECT_EQ(FactorStream(Index(a), c.plan), FactorStream(Index(b), c.plan));
      EXPECT_EQ(member.values[Index(a)], base[Index(a)] * factor);
      EXPECT_EQ(member.values[Index(b)], base[Index(b)] * factor);
    }
    for (const auto& [a, b] : c.different) {
      SCOPED_TRACE(std::string(a) + " and " + std::string(b));
      EXPECT_NE(FactorOf(member, base, a), FactorOf(member, base, b));
    }
  }
  // Per value is the factor each value has always had.
  const PerturbedMember per_value = PerturbMember(base, AllValues(), lognormal, 3, 2, {});
  EXPECT_EQ(per_value.values[Index("soil3c4")],
            base[Index("soil3c4")] * MemberFactor(lognormal, 3, 2, Index("soil3c4")));
}

TEST(Perturb, CoupledPoolsKeepTheirCarbonToNitrogenRatio) {
  const std::vector<double> base = testing::RealLookingRecord();
  const Lognormal lognormal = LognormalOfRelativeSd(0.3);
  const PerturbPlan coupled{PerturbUnit::kGroup, true};
  for (std::uint64_t member = 1; member <= 50; ++member) {
    const PerturbedMember perturbed = PerturbMember(base, AllValues(), lognormal, 8, member, coupled);
    for (const VariableDescription& variable : BuiltInDescription().Variables()) {
      // Only carbon variables with a nitrogen counterpart are checked; a zero in either pool is
      // skipped, since its ratio is 0, infinite or NaN.
      if (variable.kind != VariableKind::kCarbon || variable.counterpart == kNoVariable) continue;
      const double c = base[variable.value_index], n = base[variable.counterpart];
      if (c == 0 || n == 0) continue;
      const double ratio = perturbed.values[variable.value_index] / perturbed.values[variable.counterpart];
      // Two products rounded once each and a quotient: within 3 ulps.
      EXPECT_NEAR(ratio / (c / n), 1, 3 * 0x1p-52) << variable.name << " member " << member;
    }
  }
}

// A group's total is what users spread an ensemble for: per group it gets
// the relative spread asked for, per value about a third of it.
TEST(Perturb, SpreadOfAGroupsTotal) {
  // Every value is 100, so each group of ten totals 1000, and total / 1000 is the group's mean
  // factor.
  const std::vector<double> base(kValueCount, 100.0);
  const Lognormal lognormal = LognormalOfRelativeSd(0.1);
  const std::vector<int> soil1c = [] {
    std::vector<int> indices;
    for (int n = 1; n <= kGroupSize; ++n) indices.push_back(Index("soil1c" + std::to_string(n)));
    return indices;
  }();
  constexpr int kMembers = 4000;
  const auto spread = [&](PerturbUnit per) {
    return MomentsOf(kMembers, [&](int m) {
      const PerturbedMember member =
          PerturbMember(base, soil1c, lognormal, 99, static_cast<std::uint64_t>(m + 1), {per, false});
      double total = 0;
      for (const int k : soil1c) total += member.values[k];
      return total / 1000.0;
    });
  };
  const Moments per_group = spread(PerturbUnit::kGroup);
  const Moments per_value = spread(PerturbUnit::kValue);
  // Standard errors: 0.1 / sqrt(4000) of the mean, about 1.1 % of an sd.
  EXPECT_NEAR(per_group.mean, 1, 0.0063);
  EXPECT_NEAR(per_group.sd / 0.1, 1, 0.05);
  // Per value, the ten factors are drawn separately, so the total's relative sd is 0.1 / sqrt(10),
  // about 0.032. Its mean's standard error is then about 0.0005, and 0.002 is four of them.
  EXPECT_NEAR(per_value.mean, 1, 0.002);
  EXPECT_NEAR(per_value.sd / (0.1 / std::sqrt(10.0)), 1, 0.05);
}

TEST(Perturb, BoundsRedrawAFactorThatWouldLeaveThem) {
  std::vector<double> base = testing::RealLookingRecord();
  // Bounds of 0.2 to 0.4 on every value of the soilw group.
  const StateDescription description = ParseDescription(
      "[groups.soilw]\nvalid_min = 0.2\nvalid_max = 0.4\n", "bounds.toml");
  const Lognormal wide = LognormalOfRelativeSd(0.5);
  // soilw? matches soilw1 to soilw9, and soilw10 is named apart, giving the group's ten values.
  const std::vector<int> soilw = ValueIndicesOfNames(std::vector<std::string>{"soilw?", "soilw10"});
  // Per group, one factor scales all ten values, so all ten products must land inside the bounds.
  const PerturbPlan bounded{PerturbUnit::kGroup, false, &description};
  bool redrawn = false;
  for (std::uint64_t member = 1; member <= 40; ++member) {
    SCOPED_TRACE(member);
    const PerturbedMember perturbed = PerturbMember(base, soilw, wide, 4, member, bounded);
    ASSERT_FALSE(perturbed.refused_index);
    for (const int k : soilw) {
      EXPECT_GE(perturbed.values[k], 0.2);
      EXPECT_LE(perturbed.values[k], 0.4);
    }
    // The first draw of the group's stream, or a later one where that left
    // the bounds: the draws in order, the first that fits.
    const std::uint64_t stream = FactorStream(soilw[0], bounded);
    int draw = 1;
    while (true) {
      const double factor = StreamFactor(wide, 4, member, stream, draw);
      bool inside = true;
      // Every product of the group is checked against both bounds, and one outside sends the
      // search to the next draw.
      for (const int k : soilw) inside = inside && base[k] * factor >= 0.2 && base[k] * factor <= 0.4;
      if (inside) break;
      ++draw;
    }
    redrawn = redrawn || draw > 1;
    for (const int k : soilw) {
      EXPECT_EQ(perturbed.values[k], base[k] * StreamFactor(wide, 4, member, stream, draw));
    }
    // Perturbing again gives the same values, so which draw is kept depends only on seed and
    // member.
    EXPECT_EQ(PerturbMember(base, soilw, wide, 4, member, bounded).values, perturbed.values);
  }
  EXPECT_TRUE(redrawn);  // with REL 0.5, some first draws leave 0.2 to 0.4
  // Bounds that no factor can meet: the member is refused, saying so.
  const StateDescription impossible =
      ParseDescription("[variables.soilw1]\nvalid_min = 0.3\nvalid_max = 0.30000001\n", "tight.toml");
  const PerturbedMember refused =
      PerturbMember(base, soilw, wide, 4, 1, {PerturbUnit::kValue, false, &impossible});
  // The refusal names soilw1 and marks the member as out of bounds.
  EXPECT_EQ(refused.refused_index, Index("soilw1"));
  EXPECT_TRUE(refused.out_of_bounds);
}

}  // namespace
}  // namespace restart
