/*
 * Answers system facts from Linux calls. Gestalt dispatches on the selector to helpers that fill a
 * value and report success, and writes the response only when the helper succeeds. The kernel
 * version comes from uname, memory sizes from sysconf and sysinfo with overflow-checked
 * arithmetic, user names from the password entry of the effective user, and the processor count
 * from the affinity mask. Strings are built from UTF-8 bytes and handed to the caller to release.
 */
#include <pwd.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreServices.h"

namespace
{
	CFStringRef MakeString(std::string const& text)
	{
		return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(text.data()),
									   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
	}

	bool GetKernelVersion(SInt64& version)
	{
		struct utsname names;
		unsigned major = 0;
		unsigned minor = 0;
		unsigned patch = 0;
		// Fewer than two numbers fail; a missing patch stays 0, and text after the numbers, such
		// as "-18-amd64", is ignored.
		if (uname(&names) != 0 || std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch) < 2)
			return false;
		// The last two decimal digits of major become two nibbles, so 12 gives 0x12; a minor of 20
		// is capped to 0xF.
		unsigned const majorDigits = ((major / 10) % 10) * 16 + major % 10;
		version = (majorDigits << 8) | (std::min(minor, 15u) << 4) | std::min(patch, 15u);
		return true;
	}

	// Multiplies two non-negative counts; false when the product overflows.
	bool MultiplyCounts(unsigned long long a, unsigned long long b, SInt64& product)
	{
		unsigned long long result = 0;
		// The product must also fit in SInt64, the type of the response.
		if (__builtin_mul_overflow(a, b, &result) || result > static_cast<unsigned long long>(INT64_MAX))
			return false;
		product = static_cast<SInt64>(result);
		return true;
	}

	bool GetPhysicalMemory(SInt64& bytes)
	{
		long const pages = sysconf(_SC_PHYS_PAGES);
		long const pageSize = sysconf(_SC_PAGESIZE);
		return pages > 0 && pageSize > 0 &&
			   MultiplyCounts(static_cast<unsigned long long>(pages), static_cast<unsigned long long>(pageSize), bytes);
	}

	bool GetLogicalMemory(SInt64& bytes)
	{
		struct sysinfo facts;
		if (sysinfo(&facts) != 0)
			return false;
		unsigned long long units = 0;
		if (__builtin_add_overflow(static_cast<unsigned long long>(facts.totalram),
								   static_cast<unsigned long long>(facts.totalswap), &units))
			return false;
		// sysinfo counts memory in units of mem_unit bytes; a unit of zero is treated as one byte.
		return MultiplyCounts(units, facts.mem_unit == 0 ? 1 : facts.mem_unit, bytes);
	}
}

OSErr Gestalt(OSType selector, SInt64* response)
{
	if (response == nullptr)
		return paramErr;
	SInt64 value = 0;
	bool answered;
	if (selector == gestaltSystemVersion)
		answered = GetKernelVersion(value);
	else if (selector == gestaltPhysicalRAMSize)
		answered = GetPhysicalMemory(value);
	else if (selector == gestaltLogicalRAMSize)
		answered = GetLogicalMemory(value);
	else
		return gestaltUndefSelectorErr;
	// A failed query returns before the write, leaving *response unchanged.
	if (!answered)
		return gestaltUnknownErr;
	*response = value;
	return noErr;
}

CFStringRef CSCopySystemNameAndRelease()
{
	struct utsname names;
	if (uname(&names) != 0)
		return nullptr;
	return MakeString(std::string(names.sysname) + " " + names.release);
}

CFStringRef CSCopyUserName(Boolean useShortName)
{
	std::vector<char> buffer(16384);
	struct passwd entry;
	struct passwd* found = nullptr;
	// Without a password entry the answer is an empty string, not null.
	if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
		return MakeString(std::string());
	std::string const shortName = found->pw_name == nullptr ? std::string() : found->pw_name;
	if (useShortName)
		return MakeString(shortName);
	// The full name is the first comma-separated field of the comment field.
	std::string const comment = found->pw_gecos == nullptr ? std::string() : found->pw_gecos;
	// A comment field of "Full Name,Office" gives "Full Name"; without a comma the whole field is
	// kept, and an empty full name falls back to the login name.
	std::string const fullName = comment.substr(0, comment.find(','));
	return MakeString(fullName.empty() ? shortName : fullName);
}

ItemCount MPProcessors()
{
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	// The affinity mask counts only processors this process may run on; if that call fails or the
	// mask is empty, the online count is used, and 1 when that fails too.
	if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
		return static_cast<ItemCount>(CPU_COUNT(&allowed));
	long const online = sysconf(_SC_NPROCESSORS_ONLN);
	return online > 0 ? static_cast<ItemCount>(online) : 1;
}
