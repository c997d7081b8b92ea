#pragma once

#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

	// A property the parsers promise; a broken one is a finding like a crash.
	inline void Check(bool holds, const char* what)
	{
		if (!holds)
		{
			std::fprintf(stderr, "broken property: %s\n", what);
			std::abort();
		}
	}

} // namespace Fuzz
