#pragma once

// Conversions between a dialog's stored values and what its controls show.
//
// A slider position made from a stored value is the nearest position: the
// value came from a position (p / 10, p / 1000, ...) and single-precision
// arithmetic must not move it one below. A box shows a value truncated to a
// whole number, after a relative allowance of 1e-5 so that 52.99998 (53 in
// single precision) shows as 53 while 53.5 still shows as 53.
//
// Callers pass finite values within their control's range: the parameters
// classes check what they read from the settings file or a script.
#include <cmath>

namespace XDialogValues
{
	inline int NearestPosition(double value)
	{
		return static_cast<int>(std::lround(value));
	}

	inline int TruncatedForBox(double value)
	{
		double const allowance = 1e-5 * std::fabs(value);
		return static_cast<int>(std::trunc(value + (value < 0.0 ? -allowance : allowance)));
	}
}
