/*
 * Splits a path at its last "/": for "a/b/c", StripFilePath gives "c" and StripFileName gives
 * "a/b".
 */
#include "XStringConversions.h"

std::string StripFilePath(std::string const& path)
{
	std::string::size_type slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripFileName(std::string const& path)
{
	std::string::size_type slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
