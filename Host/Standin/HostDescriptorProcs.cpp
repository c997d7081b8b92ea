// The descriptor read and write procedures: a written descriptor becomes a handle
// holding its text form, which the read procedures parse back key by key.
#include "HostInternals.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The tokens are the host's own objects, opaque to the plug-in.
struct WPWriteDescriptor
{
	// The plug-in's write token is a pointer to this struct. Values collect in the descriptor
	// until CloseWrite turns it into a handle holding its text.
	Wendale::HostStandin::Descriptor descriptor;
};

// Read state: the parsed descriptor, an optional key filter, a cursor into the items and the first
// failed Get, which CloseRead returns.
struct WPReadDescriptor
{
	Wendale::HostStandin::Descriptor descriptor;
	std::vector<WPDescriptorKey> wanted; // empty: every key
	std::size_t next = 0; // index of the value after the current one
	// False before the first GetKey and after GetKey runs out of items; the Get procedures fail
	// while it is false.
	bool hasCurrent = false;
	WPStatus firstError = kWPNoError;
};

namespace Wendale::HostStandin
{

	namespace
	{

		HostStandin::Internals* Inner()
		{
			// Looked up on every call; when it is null, each procedure fails without recording a
			// problem.
			return ActiveHost();
		}

		WPWriteDescriptor* FindWrite(HostStandin::Internals& inner, WPWriteToken token)
		{
			// Tokens are checked against the open set before use, so an unknown or closed token is
			// reported and never dereferenced.
			if (inner.writeTokens.count(token) == 0)
			{
				inner.Problem("a write-descriptor token the host did not hand out (or already closed)");
				return nullptr;
			}
			return token;
		}

		WPReadDescriptor* FindRead(HostStandin::Internals& inner, WPReadToken token)
		{
			if (inner.readTokens.count(token) == 0)
			{
				inner.Problem("a read-descriptor token the host did not hand out (or already closed)");
				return nullptr;
			}
			return token;
		}

		// ------------------------------------------------------------------- writing

		WPWriteToken OpenWrite()
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return nullptr;
			// The raw pointer is the token. It stays listed in writeTokens until CloseWrite or
			// ForgetDescriptorTokens deletes it.
			WPWriteToken token = new WPWriteDescriptor;
			inner->writeTokens.insert(token);
			return token;
		}

		WPStatus Put(WPWriteToken token, WPDescriptorKey key, Descriptor::Value value)
		{
			HostStandin::Internals* inner = Inner();
			WPWriteDescriptor* write = inner ? FindWrite(*inner, token) : nullptr;
			if (!write)
				return kWPBadParameter;
			// Through Descriptor::Set, a key written twice keeps its first place and takes the
			// later value.
			write->descriptor.Set(key, std::move(value));
			return kWPNoError;
		}

		WPStatus PutInteger(WPWriteToken token, WPDescriptorKey key, int32_t value)
		{
			return Put(token, key, value);
		}

		WPStatus PutFloat(WPWriteToken token, WPDescriptorKey key, double value)
		{
			return Put(token, key, value);
		}

		WPStatus PutString(WPWriteToken token, WPDescriptorKey key, unsigned char const* lengthPrefixed)
		{
			if (!lengthPrefixed)
				return kWPBadParameter;
			// The first byte is the length, 0 to 255, and the characters follow with no
			// terminator. Example: {3,'a','b','c'} stores "abc".
			return Put(token, key, std::string(reinterpret_cast<char const*>(lengthPrefixed + 1), lengthPrefixed[0]));
		}

		WPStatus PutBoolean(WPWriteToken token, WPDescriptorKey key, uint8_t value)
		{
			// Any non-zero byte is stored as true.
			return Put(token, key, value != 0);
		}

		WPStatus CloseWrite(WPWriteToken token, WPHandle* descriptor)
		{
			HostStandin::Internals* inner = Inner();
			WPWriteDescriptor* write = inner ? FindWrite(*inner, token) : nullptr;
			if (!write)
				return kWPBadParameter;
			// A null out-pointer discards the text, but the token is still closed and freed.
			if (descriptor)
				*descriptor = inner->memory.NewHandle(write->descriptor.ToText());
			// Erased from the open set before delete, so the freed pointer is no longer
			// recognised.
			inner->writeTokens.erase(token);
			delete write;
			return kWPNoError;
		}

		// ------------------------------------------------------------------- reading

		WPReadToken OpenRead(WPHandle handle, WPDescriptorKey const* keyList)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return nullptr;
			// Checked before any bytes are read, so only handles made by the host's memory are
			// parsed.
			if (!inner->memory.IsHandle(handle))
			{
				inner->Problem("a descriptor read from a handle the host did not make");
				return nullptr;
			}
			// The unique_ptr frees the token if parsing fails; it is registered and released only
			// after success.
			auto token = std::make_unique<WPReadDescriptor>();
			try
			{
				token->descriptor = Descriptor::FromText(inner->memory.HandleBytes(handle));
			}
			catch (std::runtime_error const&)
			{
				// Text that FromText rejects yields a null token, with no problem recorded.
				return nullptr; // not a descriptor
			}
			// The key list is read up to a zero key; a null list leaves wanted empty.
			for (; keyList && *keyList != 0; ++keyList)
				token->wanted.push_back(*keyList);
			inner->readTokens.insert(token.get());
			return token.release();
		}

		uint8_t GetKey(WPReadToken token, WPDescriptorKey* key, WPDescriptorType* type, int32_t* flags)
		{
			HostStandin::Internals* inner = Inner();
			WPReadDescriptor* read = inner ? FindRead(*inner, token) : nullptr;
			if (!read)
				return 0;
			auto const& items = read->descriptor.Items();
			// Skips items missing from the wanted list. next is advanced before returning, so the
			// current item is at next - 1. Example: with items A, B, C and wanted {C}, one call
			// skips A and B, returns C and leaves next at 3.
			while (read->next < items.size())
			{
				Descriptor::Item const& item = items[read->next++];
				if (!read->wanted.empty() &&
					std::find(read->wanted.begin(), read->wanted.end(), item.key) == read->wanted.end())
					continue;
				read->hasCurrent = true;
				if (key)
					*key = item.key;
				if (type)
					*type = Descriptor::TypeOf(item.value);
				if (flags)
					*flags = 0;
				return 1;
			}
			// Running out clears the current value, so a Get after a final 0 fails.
			read->hasCurrent = false;
			return 0;
		}

		// The current value when it has type T; a failed read is remembered for the close.
		template <typename T>
		WPStatus Current(WPReadToken token, T const*& value)
		{
			value = nullptr;
			HostStandin::Internals* inner = Inner();
			WPReadDescriptor* read = inner ? FindRead(*inner, token) : nullptr;
			if (!read)
				return kWPBadParameter;
			// No current value counts as kWPBadParameter, and a value of another type as
			// kWPDescriptorTypeMismatch. Only the first failure is kept, for CloseRead.
			WPStatus status = kWPBadParameter; // no current value
			if (read->hasCurrent)
			{
				// get_if returns null for any other alternative, so no type conversion happens: a
				// float item read with GetInteger fails.
				value = std::get_if<T>(&read->descriptor.Items()[read->next - 1].value);
				status = value ? kWPNoError : kWPDescriptorTypeMismatch;
			}
			if (status != kWPNoError && read->firstError == kWPNoError)
				read->firstError = status;
			return status;
		}

		template <typename T, typename Out>
		WPStatus GetValue(WPReadToken token, Out* out)
		{
			T const* value = nullptr;
			WPStatus const status = Current(token, value);
			if (status == kWPNoError && out)
				*out = static_cast<Out>(*value);
			return status;
		}

		WPStatus GetInteger(WPReadToken token, int32_t* value)
		{
			return GetValue<int32_t>(token, value);
		}

		WPStatus GetFloat(WPReadToken token, double* value)
		{
			return GetValue<double>(token, value);
		}

		WPStatus GetBoolean(WPReadToken token, uint8_t* value)
		{
			return GetValue<bool>(token, value);
		}

		// The buffer holds 256 bytes: a length byte and up to 255 characters.
		WPStatus GetString(WPReadToken token, unsigned char lengthPrefixed[256])
		{
			std::string const* value = nullptr;
			WPStatus const status = Current(token, value);
			if (status == kWPNoError && lengthPrefixed)
			{
				// A string longer than 255 bytes is cut to its first 255, and the status is still
				// kWPNoError.
				std::size_t const length = std::min<std::size_t>(value->size(), 255);
				lengthPrefixed[0] = static_cast<unsigned char>(length);
				std::memcpy(lengthPrefixed + 1, value->data(), length);
			}
			return status;
		}

		WPStatus CloseRead(WPReadToken token)
		{
			HostStandin::Internals* inner = Inner();
			WPReadDescriptor* read = inner ? FindRead(*inner, token) : nullptr;
			if (!read)
				return kWPBadParameter;
			// Returns the first Get failure on this token, or kWPNoError, after freeing it.
			WPStatus const status = read->firstError;
			inner->readTokens.erase(token);
			delete read;
			return status;
		}

	} // namespace

	void InstallDescriptorProcs(HostStandin::Internals& inner)
	{
		// Aggregate initialisation fills the fields in declaration order, so these lists must
		// follow the field order of WPWriteDescriptorProcs and WPReadDescriptorProcs.
		inner.writeProcs =
			WPWriteDescriptorProcs{1, OpenWrite, CloseWrite, PutInteger, PutFloat, PutString, PutBoolean};
		inner.readProcs =
			WPReadDescriptorProcs{1, OpenRead, CloseRead, GetKey, GetInteger, GetFloat, GetString, GetBoolean};
	}

	void ForgetDescriptorTokens(HostStandin::Internals& inner)
	{
		// Reports tokens still open, then frees them and empties both sets. A token the plug-in
		// uses after this is rejected by FindWrite or FindRead.
		if (!inner.writeTokens.empty() || !inner.readTokens.empty())
			inner.Problem("descriptor tokens left open when the call ended");
		for (WPWriteToken token : inner.writeTokens)
			delete token;
		for (WPReadToken token : inner.readTokens)
			delete token;
		inner.writeTokens.clear();
		inner.readTokens.clear();
	}

} // namespace Wendale::HostStandin
