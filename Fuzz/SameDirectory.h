#pragma once

#include "TiffStructure.h"

namespace Fuzz
{

	// The same entries (in any order: writing sorts them by tag) and the same sub-directories.
	bool SameDirectory(Wendale::ImageIO::TiffDirectory const& a, Wendale::ImageIO::TiffDirectory const& b);

} // namespace Fuzz
