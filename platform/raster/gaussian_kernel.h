#pragma once
// The taps of a Gaussian blur on the pixel grid, in fixed point, for the blur and the unsharp
// mask.
//
// Sampling the continuous Gaussian at whole pixel offsets is the usual recipe, but it fails for
// the small deviations we blur with: at a standard deviation of 0.2 px the first neighbour gets
// e^-12.5 ≈ 4e-6 of the weight, so on 8-bit pixels the "blur" is an exact identity and the
// kernel's variance is 1/5000 of the one asked for. We use the discrete Gaussian instead,
// T(n; t) = e^-t · I_n(t) with t = σ² (I_n the modified Bessel function of the first kind): the
// kernel that diffusion on the integer grid produces, whose variance is exactly σ² at every
// scale. At σ = 0.2 a neighbour gets 1.9 % of the weight, so a hard 0/255 edge softens by five
// levels on each side; at σ ≥ 1 it is within a fraction of a percent of the sampled Gaussian.

#include <cstdint>
#include <vector>

namespace raster {

// Weights for offsets 0 to radius (the kernel is symmetric), in units of 1 / kOne; the full
// kernel, both sides and the centre, sums to exactly kOne, so flat areas stay exactly flat.
struct GaussianKernel {
  static constexpr int kBits = 16;
  static constexpr std::uint32_t kOne = std::uint32_t{1} << kBits;

  int radius = 0;
  std::vector<std::uint32_t> weights;
};

// Throws std::invalid_argument unless 0 < sigma <= kMaxSigma.
GaussianKernel discrete_gaussian(double sigma);

// Beyond this the series behind the weights loses precision; no caller blurs that much.
constexpr double kMaxSigma = 20.0;

}  // namespace raster
