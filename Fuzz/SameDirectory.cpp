/*
 * Compares two TIFF directories entry by entry, ignoring entry order, and recurses into
 * sub-directories matched by tag.
 */
#include "SameDirectory.h"

using namespace Wendale::ImageIO;

namespace Fuzz
{
	namespace
	{

		bool SameEntry(TiffEntry const& a, TiffEntry const& b)
		{
			return a.tag == b.tag && a.type == b.type && a.count == b.count && a.value == b.value;
		}

	} // namespace

	bool SameDirectory(TiffDirectory const& a, TiffDirectory const& b)
	{
		// With equal counts, finding each entry of a in b by tag leaves nothing in b unmatched
		// when tags are distinct.
		if (a.entries.size() != b.entries.size() || a.subDirectories.size() != b.subDirectories.size())
			return false;
		for (TiffEntry const& entry : a.entries)
		{
			TiffEntry const* other = b.Find(entry.tag);
			if (other == nullptr || !SameEntry(entry, *other))
				return false;
		}
		for (auto const& [tag, sub] : a.subDirectories)
		{
			auto const other = b.subDirectories.find(tag);
			if (other == b.subDirectories.end() || !SameDirectory(sub, other->second))
				return false;
		}
		return true;
	}

} // namespace Fuzz
