// Array forms of the single-precision maths functions. The result comes first,
// the count is passed by address, as on the platform.
#pragma once

extern "C"
{
	void vvexpf(float* y, float const* x, int const* n); // y = e^x
	void vvlogf(float* y, float const* x, int const* n); // y = ln x
	void vvsqrtf(float* y, float const* x, int const* n); // y = sqrt x
}
