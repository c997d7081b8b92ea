// Shorthand for the 2-D cell boxes the raster tests are written with.

#pragma once

#include "XMathRect.h"

namespace Wendale::TestSupport
{

	// The cell box with left (lx, ly) and right (rx, ry).
	inline XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return MakeRect(lx, ly, rx, ry);
	}

}
