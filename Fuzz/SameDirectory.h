#pragma once

#include "TiffStructure.h"

namespace Fuzz
{

	// The same entries (in any order: writing sorts them by tag) and the same sub-directories.
	bool SameDirectory(const Wendale::ImageIO::TiffDirectory& a, const Wendale::ImageIO::TiffDirectory& b);

} // namespace Fuzz
