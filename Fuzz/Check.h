#pragma once

#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

	// A property the parsers promise; a broken one is a finding like a crash.
	inline void Check(bool holds, char const* what)
	{
		if (!holds)
		{
			std::fprintf(stderr, "broken property: %s\n", what);
			std::abort();
		}
	}

} // namespace Fuzz
