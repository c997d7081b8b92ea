#pragma once

#include "TiffStructure.h"

namespace Fuzz
{

	// The same entries (in any order: writing sorts them by tag) and the same sub-directories.
	bool SameDirectory(const ImageIO::TiffDirectory& a, const ImageIO::TiffDirectory& b);

} // namespace Fuzz
