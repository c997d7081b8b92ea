#pragma once

#include "HostDocument.h"

namespace Wendale::TestSupport
{

	// A document whose samples differ across the image, every plane included, and
	// stay within the mode's range.
	inline HostStandin::Document GradientDocument(int width, int height, int16_t mode, int extraChannels = 0)
	{
		HostStandin::Document document(width, height, mode, extraChannels);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
					document.Set(x, y, k,
								 (static_cast<unsigned>(x * 7 + y * 13 + k * 29) * 97) % (document.FullScale() + 1));
		return document;
	}

} // namespace Wendale::TestSupport
