// The names of users and groups, as messages about another's file name them.
#pragma once

#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>

namespace Wendale
{

	namespace Detail
	{

		// The name of a user or a group (`kind`) from its database entry, or its number where
		// it has none.
		template <typename Entry, typename Id>
		std::string EntryName(Id id, int (*lookup)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name,
							  char const* kind)
		{
			std::vector<char> buffer(16384);
			Entry entry{};
			Entry* found = nullptr;
			if (lookup(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
				return found->*name;
			return std::string(kind) + " " + std::to_string(id);
		}

	} // namespace Detail

	inline std::string UserName(uid_t uid)
	{
		return Detail::EntryName(uid, ::getpwuid_r, &passwd::pw_name, "user");
	}

	inline std::string GroupName(gid_t gid)
	{
		return Detail::EntryName(gid, ::getgrgid_r, &group::gr_name, "group");
	}

} // namespace Wendale
