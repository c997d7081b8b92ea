// The answer to a mistyped name ("did you mean ..."): the names a few edits away from
// it, or beginning with it.
#pragma once

#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	// The places in `names` of those nearest to `given` (ignoring case, a space or '_'
	// counting as '-'), in order: those beginning with it, or else those at the fewest
	// edits (inserted, removed or changed characters), when that is at most half its
	// length (at least 2). None when no name is that near; empty names are passed over.
	std::vector<std::size_t> NearestNames(std::string const& given, std::vector<std::string> const& names);

	// "a", "a or b", "a, b or c" (with `last` = "or").
	std::string ListText(std::vector<std::string> const& names, std::string const& last);

} // namespace Wendale::HostProgram
