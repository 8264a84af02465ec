#include "platform/raster/gaussian_kernel.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

namespace raster {
namespace {

// Taps lighter than this are left out; their total is far below what an 8-bit pixel can show.
constexpr double kSmallestTap = 1e-4;

// e^-t · I_n(t) from the power series I_n(t) = Σ_k (t/2)^(2k+n) / (k! (k+n)!), with the scale
// factor folded into the first term so that nothing overflows for t up to kMaxSigma².
// ln n! as a sum: std::lgamma writes the global signgam, a data race when previews are drawn on
// several threads at once.
double log_factorial(int n) {
  double sum = 0;
  for (int i = 2; i <= n; ++i) sum += std::log(static_cast<double>(i));
  return sum;
}

double scaled_bessel(int n, double t) {
  const double half = t / 2;
  double term = std::exp(-t + n * std::log(half) - log_factorial(n));
  double sum = term;
  for (int k = 1; k < 10000; ++k) {
    term *= half * half / (static_cast<double>(k) * (k + n));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

}  // namespace

GaussianKernel discrete_gaussian(double sigma) {
  if (!(sigma > 0 && sigma <= kMaxSigma)) {
    throw std::invalid_argument("blur deviation out of range");
  }
  const double t = sigma * sigma;
  std::vector<double> taps{scaled_bessel(0, t)};
  for (int n = 1;; ++n) {
    const double tap = scaled_bessel(n, t);
    if (tap < kSmallestTap) break;
    taps.push_back(tap);
  }
  const double total = taps[0] + 2 * std::accumulate(taps.begin() + 1, taps.end(), 0.0);
  GaussianKernel kernel;
  kernel.radius = static_cast<int>(taps.size()) - 1;
  kernel.weights.resize(taps.size());
  std::uint32_t side_sum = 0;
  for (std::size_t n = 1; n < taps.size(); ++n) {
    kernel.weights[n] =
        static_cast<std::uint32_t>(std::lround(taps[n] / total * GaussianKernel::kOne));
    side_sum += kernel.weights[n];
  }
  // The centre takes what rounding left over, so the kernel sums to exactly one.
  kernel.weights[0] = GaussianKernel::kOne - 2 * side_sum;
  return kernel;
}

}  // namespace raster
