#pragma once

// The sizes a user may give a dialog's window, as the window-size events
// answer them: at least minWidth x minHeight, at most maxWidth x maxHeight.
#include <gtest/gtest.h>

#include "WindowingCore.h"
#include "WindowingInput.h"

namespace Wendale::TestSupport
{

	inline void ExpectWindowLimits(WindowRef window, short minWidth, short minHeight, short maxWidth, short maxHeight)
	{
		Point minimum = {0, 0}, maximum = {0, 0};
		Windowing::Input::SizeLimits(window, minimum, maximum);
		EXPECT_EQ(minWidth, minimum.h);
		EXPECT_EQ(minHeight, minimum.v);
		EXPECT_EQ(maxWidth, maximum.h);
		EXPECT_EQ(maxHeight, maximum.v);
	}

}
