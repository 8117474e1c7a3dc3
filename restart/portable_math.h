// The exponential, the natural logarithm and the square root, computed the
// same to the bit on every system.
//
// The C++ library's std::exp and std::log differ between implementations
// (glibc, the Windows run-time) in the last bit of some results, and not
// every run-time library rounds its square root correctly. These use only
// additions, subtractions, multiplications and divisions, which IEEE 754
// rounds to nearest everywhere, exact scalings by powers of two and exact
// integer arithmetic. None fails, raises or sets errno.
#pragma once

namespace restart {

// e^x, within one unit in the last place. NaN gives NaN; results above the
// largest double give +inf, below the smallest subnormal 0.
// PortableExp(0) is exactly 1.
double PortableExp(double x) noexcept;

// ln x, within one unit in the last place. 0 (of either sign) gives -inf,
// +inf gives +inf, a negative number or NaN gives NaN. PortableLog(1) is
// exactly 0.
double PortableLog(double x) noexcept;

// ln(1 + y), accurate also where 1 + y rounds to 1: for tiny y it is y.
// y below -1 gives NaN, -1 gives -inf.
double PortableLog1p(double y) noexcept;

// The square root, correctly rounded. A negative number or NaN gives NaN;
// -0 gives -0, +inf gives +inf.
double PortableSqrt(double x) noexcept;

}  // namespace restart
