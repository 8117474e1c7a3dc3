// The exponential, the natural logarithm and the square root, the same to
// the bit on every system, and correctly rounded.
//
// The C++ library's std::exp and std::log differ between implementations
// (glibc, the Windows run-time) in the last bit of some results, and not
// every run-time library rounds its square root correctly. These use only
// additions, subtractions, multiplications and divisions, which IEEE 754
// rounds to nearest everywhere, exact scalings by powers of two and exact
// integer arithmetic. exp and ln are evaluated in double-double arithmetic
// (about 106 bits) and rounded once, so their result is the double
// nearest to the exact value, except where that value lies within about
// 2^-100 of the midpoint between two doubles (never met in practice) and,
// for exp, below the smallest normal double (rounded twice). None fails,
// raises or sets errno.
#pragma once

namespace restart {

// e^x. NaN gives NaN; results above the largest double give +inf, below
// half the smallest subnormal 0. PortableExp(0) is exactly 1.
double PortableExp(double x) noexcept;

// ln x. 0 (of either sign) gives -inf, +inf gives +inf, a negative number
// or NaN gives NaN. PortableLog(1) is exactly 0.
double PortableLog(double x) noexcept;

// ln(1 + y), accurate also where 1 + y rounds to 1: y itself there, and
// otherwise PortableLog(u) * (y / (u - 1)) with u = 1 + y rounded
// (Goldberg's correction, within a few units in the last place). y below
// -1 gives NaN, -1 gives -inf.
double PortableLog1p(double y) noexcept;

// The square root, correctly rounded. A negative number or NaN gives NaN;
// -0 gives -0, +inf gives +inf.
double PortableSqrt(double x) noexcept;

}  // namespace restart
