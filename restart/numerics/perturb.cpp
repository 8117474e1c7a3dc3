/*
 * Draws lognormal factors for ensemble members and applies them to copies of a record's values.
 * FactorStream picks each value's stream. FactorDraws seeds a SplitMix64 from the seed, the member
 * and the stream, and turns StandardNormal deviates into factors with the LognormalOfRelativeSd
 * parameters. PerturbMember draws each stream once for all values that share it, redrawing until
 * every product stays finite and within bounds.
 */
#include "restart/numerics/perturb.h"

#include <cmath>

#include "restart/base/binary64.h"
#include "restart/numerics/portable_math.h"
#include "restart/numerics/value_bounds.h"

namespace restart {
namespace {

// (x >> 11) 2^-52 - 1: the top 53 bits of a draw as a multiple of 2^-52 in
// [-1, 1), exactly.
double SignedUniform(std::uint64_t x) noexcept {
  constexpr int kDroppedBits = 64 - binary64::kSignificandBits;
  return static_cast<double>(x >> kDroppedBits) * 0x1p-52 - 1;
}

}  // namespace

// Rejection loop: s = 0 (u = v = 0) would take ln 0, and s >= 1 lies outside the unit disc.
// Example: u = 0.6, v = 0 gives s = 0.36 and z = 0.6 sqrt(2.0433 / 0.36) ≈ 1.4295; v's deviate is
// not used.
double StandardNormal(SplitMix64& draws) noexcept {
  while (true) {
    const double u = SignedUniform(draws.Next());
    const double v = SignedUniform(draws.Next());
    const double s = u * u + v * v;
    if (s > 0 && s < 1) return u * PortableSqrt(-2 * PortableLog(s) / s);
  }
}

// Example: REL = 0.1 gives variance ln 1.01 ≈ 0.00995, mu ≈ -0.004975 and sigma ≈ 0.09975; Log1p
// keeps a small REL^2 from being lost in 1 + REL^2.
Lognormal LognormalOfRelativeSd(double relative_sd) noexcept {
  const double variance = PortableLog1p(relative_sd * relative_sd);
  return {-variance / 2, PortableSqrt(variance)};
}

// When coupled, a nitrogen variable is swapped for its carbon counterpart first, so both reach the
// same stream. Group variables then map to a layer or group stream. Everything else, including a
// group whose stem matches none under kGroup, keeps value_index + 1, which is 1 for value 0.
std::uint64_t FactorStream(int value_index, const PerturbPlan& plan) {
  const StateDescription& description = BuiltInDescription();
  const VariableDescription* variable = &description.Variable(value_index);
  if (plan.couple_cn && variable->kind == VariableKind::kNitrogen &&
      variable->counterpart != kNoVariable) {
    variable = &description.Variable(variable->counterpart);
  }
  constexpr auto kValues = static_cast<std::uint64_t>(kValueCount);
  if (!variable->group.empty()) {
    if (plan.per == PerturbUnit::kLayer) return kValues + static_cast<std::uint64_t>(variable->layer);
    if (plan.per == PerturbUnit::kGroup) {
      const std::span<const LayerGroupDescription> groups = description.Groups();
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].stem == variable->group) return kValues + kGroupSize + g + 1;
      }
    }
  }
  return static_cast<std::uint64_t>(variable->value_index) + 1;
}

namespace {

// The factors of one stream of one member, in the order they are drawn.
class FactorDraws {
 public:
  // The member's seed is output `member` of the generator at `seed`, and the stream's seed is
  // output `stream` of that.
  FactorDraws(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
              std::uint64_t stream) noexcept
      : lognormal_(lognormal),
        draws_(SplitMix64::Output(SplitMix64::Output(seed, member), stream)) {}

  double Next() noexcept {
    return PortableExp(lognormal_.mu + lognormal_.sigma * StandardNormal(draws_));
  }

 private:
  Lognormal lognormal_;
  SplitMix64 draws_;
};

}  // namespace

double StreamFactor(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                    std::uint64_t stream, int draw) noexcept {
  FactorDraws factors(lognormal, seed, member, stream);
  double factor = factors.Next();
  // Draws 1 to draw - 1 are made and discarded; a `draw` of 0 or less gives the first.
  for (int n = 1; n < draw; ++n) factor = factors.Next();
  return factor;
}

double MemberFactor(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                    int value_index) noexcept {
  return StreamFactor(lognormal, seed, member, static_cast<std::uint64_t>(value_index) + 1);
}

PerturbedMember PerturbMember(std::span<const double> base, std::span<const int> chosen,
                              const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                              const PerturbPlan& plan) {
  PerturbedMember perturbed{{base.begin(), base.end()}, std::nullopt};
  std::vector<std::uint64_t> streams;
  streams.reserve(chosen.size());
  for (const int index : chosen) streams.push_back(FactorStream(index, plan));
  std::vector<bool> done(chosen.size(), false);
  // A stream is drawn at its first chosen value only. Its later values are marked done below, so
  // starting `sharing` at i misses none.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (done[i]) continue;
    // The values of this factor's stream, from here on in record order.
    std::vector<std::size_t> sharing;
    for (std::size_t j = i; j < chosen.size(); ++j) {
      if (streams[j] == streams[i]) sharing.push_back(j);
    }
    FactorDraws factors(lognormal, seed, member, streams[i]);
    for (int draw = 1;; ++draw) {
      const double factor = factors.Next();
      bool inside = true;
      for (const std::size_t j : sharing) {
        const auto index = static_cast<std::size_t>(chosen[j]);
        const double value = base[index];
        const double product = value * factor;
        // A non-finite product, or one that underflowed to zero, refuses the member whatever the
        // draw. Products already written stay in `values`.
        if (!std::isfinite(product) || (product == 0 && value != 0)) {
          perturbed.refused_index = chosen[j];
          perturbed.refused_factor = factor;
          return perturbed;
        }
        if (plan.bounds != nullptr && !WithinBounds(plan.bounds->Variable(chosen[j]), product)) {
          inside = false;
          if (draw == kMaxBoundedDraws) {
            perturbed.refused_index = chosen[j];
            perturbed.refused_factor = factor;
            perturbed.out_of_bounds = true;
            return perturbed;
          }
          // Redraw: products this draw already wrote are overwritten next time, since `sharing` is
          // walked from its start.
          break;
        }
        perturbed.values[index] = product;
      }
      if (inside) break;
    }
    for (const std::size_t j : sharing) done[j] = true;
  }
  return perturbed;
}

}  // namespace restart
