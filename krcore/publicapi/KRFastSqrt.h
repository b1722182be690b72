// Square roots in double precision without the library's square root: an
// exponent-halving first guess, one rational correction and two Newton steps. The
// renderer's fixed-point geometry calls them with h = 0.5, k = 3.0 and a threshold of
// 1e-38.
#pragma once

// 1 / sqrt(x) for x > 0; 0 and negative values have no defined result. The second
// argument is not read.
double KRFastInvSqrt(double x, double unused, float h, float k);
// 0.0 when x < threshold, else sqrt(x).
double KRFastSqrt(double x, double threshold, float h, float k);
