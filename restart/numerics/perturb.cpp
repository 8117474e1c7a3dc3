#include "restart/numerics/perturb.h"

#include <cmath>

#include "restart/record/binary64.h"
#include "restart/numerics/portable_math.h"

namespace restart {
namespace {

// (x >> 11) 2^-52 - 1: the top 53 bits of a draw as a multiple of 2^-52 in
// [-1, 1), exactly.
double SignedUniform(std::uint64_t x) noexcept {
  constexpr int kDroppedBits = 64 - binary64::kSignificandBits;
  return static_cast<double>(x >> kDroppedBits) * 0x1p-52 - 1;
}

}  // namespace

double StandardNormal(SplitMix64& draws) noexcept {
  while (true) {
    const double u = SignedUniform(draws.Next());
    const double v = SignedUniform(draws.Next());
    const double s = u * u + v * v;
    if (s > 0 && s < 1) return u * PortableSqrt(-2 * PortableLog(s) / s);
  }
}

Lognormal LognormalOfRelativeSd(double relative_sd) noexcept {
  const double variance = PortableLog1p(relative_sd * relative_sd);
  return {-variance / 2, PortableSqrt(variance)};
}

double MemberFactor(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                    int value_index) noexcept {
  const std::uint64_t member_seed = SplitMix64::Output(seed, member);
  const std::uint64_t value_seed =
      SplitMix64::Output(member_seed, static_cast<std::uint64_t>(value_index) + 1);
  SplitMix64 draws(value_seed);
  return PortableExp(lognormal.mu + lognormal.sigma * StandardNormal(draws));
}

PerturbedMember PerturbMember(std::span<const double> base, std::span<const int> chosen,
                              const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member) {
  PerturbedMember perturbed{{base.begin(), base.end()}, std::nullopt};
  for (const int index : chosen) {
    const double value = base[static_cast<std::size_t>(index)];
    const double product = value * MemberFactor(lognormal, seed, member, index);
    if (!std::isfinite(product) || (product == 0 && value != 0)) {
      perturbed.refused_index = index;
      return perturbed;
    }
    perturbed.values[static_cast<std::size_t>(index)] = product;
  }
  return perturbed;
}

}  // namespace restart
