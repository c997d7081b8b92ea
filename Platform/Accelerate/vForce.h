// Array forms of the single-precision maths functions. The result comes first,
// the count is passed by address, as on the platform.
#pragma once

extern "C"
{
	void vvexpf(float* y, const float* x, const int* n); // y = e^x
	void vvlogf(float* y, const float* x, const int* n); // y = ln x
	void vvsqrtf(float* y, const float* x, const int* n); // y = sqrt x
}
