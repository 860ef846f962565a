#pragma once

// Five-point Gauss-Legendre quadrature, exact for polynomials up to degree 9,
// which keeps curve lengths and areas within 1e-12 with a few intervals per
// span.
namespace torv::kest::sketch {

// The integral of f over [a, b], in n equal intervals.
template <class F>
double integrateGauss5(F f, double a, double b, int n) {
  constexpr double x1 = 0.538469310105683, x2 = 0.906179845938664;
  constexpr double w0 = 0.568888888888889, w1 = 0.478628670499366, w2 = 0.236926885056189;
  const double h = (b - a) / n;
  const double c = h / 2;
  double total = 0;
  for (int i = 0; i < n; ++i) {
    const double m = a + (i + 0.5) * h;
    total += w0 * f(m) + w1 * (f(m - x1 * c) + f(m + x1 * c)) + w2 * (f(m - x2 * c) + f(m + x2 * c));
  }
  return total * c;
}

}  // namespace torv::kest::sketch
