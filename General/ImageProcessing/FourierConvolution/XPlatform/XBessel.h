// Bessel functions in single precision, by the rational and asymptotic
// approximations widely used for float work.
#pragma once

// J1, the Bessel function of the first kind of order 1; odd in x.
float j1(float x);

// J1(x) / x, with its limit 0.5 at x = 0 (an even function).
float j1OverX(float x);

// I0, the modified Bessel function of order 0 (Abramowitz and Stegun 9.8.1
// and 9.8.2); even in x.
float i0(float x);
