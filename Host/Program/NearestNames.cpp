/*
 * Works out which of a list of names a mistyped one most likely meant, and joins names into a
 * readable list. Names are compared in their NameForm: first those beginning with the given name,
 * and failing that the nearest by edit distance within a limit.
 */
#include "NearestNames.h"

#include "PluginProperties.h"

#include <algorithm>

namespace Wendale::HostProgram
{

	namespace
	{

		std::size_t EditDistance(std::string const& a, std::string const& b)
		{
			// Single-row edit distance. Before row i is worked out, row[j] is the distance from
			// the first i-1 characters of `a` to the first j of `b`; `diagonal` keeps the old
			// row[j-1]. For example, "cat" against "cut" gives 1.
			std::vector<std::size_t> row(b.size() + 1);
			for (std::size_t j = 0; j <= b.size(); ++j)
				row[j] = j;
			for (std::size_t i = 1; i <= a.size(); ++i)
			{
				std::size_t diagonal = row[0];
				row[0] = i;
				for (std::size_t j = 1; j <= b.size(); ++j)
				{
					std::size_t const above = row[j];
					row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
					diagonal = above;
				}
			}
			return row[b.size()];
		}

	} // namespace

	std::vector<std::size_t> NearestNames(std::string const& given, std::vector<std::string> const& names)
	{
		using Wendale::HostStandin::NameForm;
		std::string const wanted = NameForm(given);
		std::vector<std::size_t> nearest;
		// An empty name would begin every name, so it matches none.
		if (wanted.empty())
			return nearest;
		for (std::size_t i = 0; i < names.size(); ++i)
			if (!names[i].empty() && NameForm(names[i]).rfind(wanted, 0) == 0)
				nearest.push_back(i);
		if (!nearest.empty())
			return nearest;
		// The limit is half the name's length, but at least 2. For example, "blr" gets 2 and a
		// 10-character name gets 5; starting `best` here lets a distance equal to the limit
		// through.
		std::size_t best = std::max<std::size_t>(2, wanted.size() / 2);
		for (std::size_t i = 0; i < names.size(); ++i)
		{
			if (names[i].empty())
				continue;
			std::size_t const distance = EditDistance(wanted, NameForm(names[i]));
			// A strictly nearer name drops the earlier ties, so only those at the minimum distance
			// remain, in list order.
			if (distance < best)
				nearest.clear();
			if (distance <= best)
			{
				best = distance;
				nearest.push_back(i);
			}
		}
		return nearest;
	}

	std::string ListText(std::vector<std::string> const& names, std::string const& last)
	{
		std::string list;
		for (std::size_t i = 0; i < names.size(); ++i)
			list += (i == 0 ? "" : i + 1 == names.size() ? " " + last + " " : ", ") + names[i];
		return list;
	}

} // namespace Wendale::HostProgram
