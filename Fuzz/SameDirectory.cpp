#include "SameDirectory.h"

using namespace Wendale::ImageIO;

namespace Fuzz
{
	namespace
	{

		bool SameEntry(const TiffEntry& a, const TiffEntry& b)
		{
			return a.tag == b.tag && a.type == b.type && a.count == b.count && a.value == b.value;
		}

	} // namespace

	bool SameDirectory(const TiffDirectory& a, const TiffDirectory& b)
	{
		if (a.entries.size() != b.entries.size() || a.subDirectories.size() != b.subDirectories.size())
			return false;
		for (const TiffEntry& entry : a.entries)
		{
			const TiffEntry* other = b.Find(entry.tag);
			if (other == nullptr || !SameEntry(entry, *other))
				return false;
		}
		for (const auto& [tag, sub] : a.subDirectories)
		{
			const auto other = b.subDirectories.find(tag);
			if (other == b.subDirectories.end() || !SameDirectory(sub, other->second))
				return false;
		}
		return true;
	}

} // namespace Fuzz
