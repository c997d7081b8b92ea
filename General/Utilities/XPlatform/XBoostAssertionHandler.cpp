// Boost reports its own failed assertions here (BOOST_ENABLE_ASSERT_HANDLER is
// defined project-wide); they reach our handlers as a shared XException.
#include <boost/assert.hpp>

#include "XException.h"

namespace boost
{
	void assertion_failed(char const* expr, char const* function, char const* file, long line)
	{
		throw XBoostAssertionException::Manufacture(expr, function, file, line);
	}

	void assertion_failed_msg(char const* expr, char const*, char const* function, char const* file, long line)
	{
		throw XBoostAssertionException::Manufacture(expr, function, file, line);
	}
}
