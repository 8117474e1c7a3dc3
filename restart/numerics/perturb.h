// Random factors for the members of an ensemble, the same to the bit on
// every system for the same seed.
//
// Each chosen value of a member is multiplied by its own lognormal factor
// exp(mu + sigma z), with z standard normal, sigma^2 = ln(1 + REL^2) and
// mu = -sigma^2 / 2: the factor has mean 1 and standard deviation REL, is
// always positive (no value changes sign, zero stays zero), and is 1 for
// REL = 0.
//
// The numbers, all of them the tool's own (the C++ library's generators
// and distributions differ between implementations):
// - Generator: SplitMix64 (Steele, Lea and Flood, 2014). From a 64-bit
//   state, each output adds 0x9E3779B97F4A7C15 to the state (mod 2^64) and
//   gives z ^ (z >> 31) of z = (y ^ (y >> 27)) * 0x94D049BB133111EB of
//   y = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9 of the new state x.
// - Streams: member m (1, 2, ...) takes as its seed output number m of
//   the generator started at the seed S; value number k (0 for soilw1)
//   takes output number k + 1 of the generator started at the member's
//   seed; the value's draws are the outputs of the generator started at
//   the value's seed. So a value's factor depends on S, m and k alone:
//   neither on the number of members nor on the other values chosen.
// - Shared factors: values that share a factor take it from one stream,
//   numbered as a value's is (value k: output k + 1 of the member's
//   generator): per layer (PerturbUnit::kLayer), layer n of every
//   ten-layer group takes stream kValueCount + n; per group (kGroup), the
//   g-th group of the record (0 for soilw) takes stream
//   kValueCount + kGroupSize + g + 1; a variable in no group keeps its own.
//   Coupled (couple_cn), a nitrogen variable takes the stream its carbon
//   counterpart takes, so that both get the same factor and their ratio is
//   kept but for the rounding of each product.
// - Bounds: with them, a factor that would put any value of its stream
//   outside its bounds (WithinBounds, value_bounds.h) is drawn again, the
//   stream's next normal deviate, up to kMaxBoundedDraws draws.
// - Normal deviate: Marsaglia's polar method. Two draws x1, x2 give
//   u = (x1 >> 11) 2^-52 - 1 and v = (x2 >> 11) 2^-52 - 1 (exact, in
//   [-1, 1)) and s = u u + v v; the pair is drawn again until 0 < s < 1,
//   and then z = u sqrt(-2 ln(s) / s).
// - exp, ln and sqrt are PortableExp, PortableLog and PortableSqrt;
//   ln(1 + REL^2) is PortableLog1p(REL^2). Every other step is one IEEE 754
//   operation, rounded to nearest, in the order written here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "restart/record/state_description.h"

namespace restart {

class SplitMix64 {
 public:
  static constexpr std::uint64_t kIncrement = 0x9E3779B97F4A7C15;

  explicit constexpr SplitMix64(std::uint64_t state) noexcept : state_(state) {}

  constexpr std::uint64_t Next() noexcept {
    state_ += kIncrement;
    return Mix(state_);
  }

  // Output number `n` (1 for the first) of the generator started at
  // `state`, without the ones before it.
  static constexpr std::uint64_t Output(std::uint64_t state, std::uint64_t n) noexcept {
    return Mix(state + n * kIncrement);
  }

 private:
  static constexpr std::uint64_t Mix(std::uint64_t x) noexcept {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
    return x ^ (x >> 31);
  }

  std::uint64_t state_;
};

// A standard normal deviate from `draws`, by the polar method above.
double StandardNormal(SplitMix64& draws) noexcept;

// The parameters of the lognormal factor of mean 1 and relative standard
// deviation REL. Precondition: REL >= 0; for REL of 1e154 or more sigma is
// infinite (no factor can be made).
struct Lognormal {
  double mu = 0;
  double sigma = 0;
};
Lognormal LognormalOfRelativeSd(double relative_sd) noexcept;

// What shares a factor.
enum class PerturbUnit {
  kValue,  // each value its own
  kLayer,  // layer n of every ten-layer group one factor; the rest their own
  kGroup,  // each ten-layer group one factor; the rest their own
};

// How a member's factors are shared and kept inside bounds.
struct PerturbPlan {
  PerturbUnit per = PerturbUnit::kValue;
  bool couple_cn = false;
  // With a description: each factor keeps every value of its stream
  // within its bounds. Must outlive the perturbing.
  const StateDescription* bounds = nullptr;
};

// The most draws a factor takes to keep its values within their bounds.
inline constexpr int kMaxBoundedDraws = 1000;

// The stream whose factor value number `value_index` takes under `plan`.
std::uint64_t FactorStream(int value_index, const PerturbPlan& plan);

// Factor number `draw` (1 for the first) of stream `stream` in member
// `member` (1, 2, ...) for `seed`.
double StreamFactor(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                    std::uint64_t stream, int draw = 1) noexcept;

// The first factor of value number `value_index` in member `member` for
// `seed`, each value its own.
double MemberFactor(const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                    int value_index) noexcept;

struct PerturbedMember {
  std::vector<double> values;
  // The first chosen value whose product with its factor is no finite
  // number, or is zero while the value was not: the member cannot be
  // made. Unset when every chosen value was multiplied.
  std::optional<int> refused_index;
  // The factor that refused it.
  double refused_factor = 0;
  // True when the refusal is that no draw kept the values of
  // refused_index's stream within their bounds.
  bool out_of_bounds = false;
};

// `base` with each value of `chosen` (value numbers, each once) multiplied
// by its factor under `plan`, rounded to nearest; every other value keeps
// its exact bits.
PerturbedMember PerturbMember(std::span<const double> base, std::span<const int> chosen,
                              const Lognormal& lognormal, std::uint64_t seed, std::uint64_t member,
                              const PerturbPlan& plan = {});

}  // namespace restart
