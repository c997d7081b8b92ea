/*
 * Copies a data holder into and out of the host's scripting descriptor. SaveToPSStorage walks the
 * holder's schema and writes each value through WriteValue under the plug-in's key for it. It then
 * closes the write token to get a new descriptor handle, which replaces and disposes the old one.
 * LoadFromPSStorage walks the descriptor's keys, matches each against the schema and reads values
 * of the matching type into a scratch holder. It copies the scratch into the caller's holder only
 * when the host closes the token without error. GetDescriptorType, WriteValue and ReadValue switch
 * on the same four kinds of type code, and any other code throws XDataHolderException(3).
 */
#include "XPSScriptingParameters.h"

#include <algorithm>
#include <cstring>

#include "XDataHolderException.h"
#include "XException.h"
#include "XPSFilterRecordLock.h"
#include "XPSPlugin.h"

namespace
{
	// Both integer widths map to one descriptor kind, as do both float widths, so a stored integer
	// matches either a UInt32 or an SInt32 schema entry.
	WPDescriptorType GetDescriptorType(XTypeCode code)
	{
		switch (code)
		{
			case kTypeCodeUInt32:
			case kTypeCodeSInt32:
				return kWPDescriptorInteger;
			case kTypeCodeDouble:
			case kTypeCodeFloat:
				return kWPDescriptorFloat;
			case kTypeCodeString:
				return kWPDescriptorString;
			case kTypeCodeBoolean:
				return kWPDescriptorBoolean;
		}
		XTHROW_WITH_FILE_AND_LINE(XDataHolderException(3));
	}

	void WriteValue(WPWriteDescriptorProcs const& procs, WPWriteToken token, WPDescriptorKey key, XTypeCode code,
					XDataHolder const& holder, int holderKey)
	{
		switch (code)
		{
			case kTypeCodeUInt32:
				// An unsigned value goes out as its 32-bit pattern: 3000000000 is written as
				// -1294967296, and ReadValue's cast back to uint32_t restores 3000000000.
				procs.putInteger(token, key, static_cast<int32_t>(holder.GetUInt32(holderKey)));
				break;
			case kTypeCodeSInt32:
				procs.putInteger(token, key, holder.GetSInt32(holderKey));
				break;
			case kTypeCodeDouble:
				procs.putFloat(token, key, holder.GetDouble(holderKey));
				break;
			case kTypeCodeFloat:
				procs.putFloat(token, key, static_cast<double>(holder.GetFloat(holderKey)));
				break;
			case kTypeCodeString:
			{
				// The host's strings hold at most 255 bytes; longer values are cut.
				std::string const text = holder.GetString(holderKey);
				// The layout is one length byte followed by the text with no terminator. A
				// 300-byte string writes length 255 and its first 255 bytes.
				unsigned char lengthPrefixed[256];
				std::size_t const length = std::min<std::size_t>(text.size(), 255);
				lengthPrefixed[0] = static_cast<unsigned char>(length);
				std::memcpy(lengthPrefixed + 1, text.data(), length);
				procs.putString(token, key, lengthPrefixed);
				break;
			}
			case kTypeCodeBoolean:
				procs.putBoolean(token, key, holder.GetBoolean(holderKey) ? 1 : 0);
				break;
			default:
				XTHROW_WITH_FILE_AND_LINE(XDataHolderException(3));
		}
	}

	// Reads the current value as the type of the code into the holder; false when
	// the host could not give it as that type.
	bool ReadValue(WPReadDescriptorProcs const& procs, WPReadToken token, XTypeCode code, XDataHolder& holder, int key)
	{
		switch (code)
		{
			case kTypeCodeUInt32:
			case kTypeCodeSInt32:
			{
				int32_t value = 0;
				if (procs.getInteger(token, &value) != kWPNoError)
					return false;
				if (code == kTypeCodeUInt32)
					holder.SetUInt32(key, static_cast<uint32_t>(value));
				else
					holder.SetSInt32(key, value);
				return true;
			}
			case kTypeCodeDouble:
			case kTypeCodeFloat:
			{
				double value = 0.0;
				if (procs.getFloat(token, &value) != kWPNoError)
					return false;
				if (code == kTypeCodeFloat)
					holder.SetFloat(key, static_cast<float>(value));
				else
					holder.SetDouble(key, value);
				return true;
			}
			case kTypeCodeString:
			{
				// The length byte is at most 255, so the 1 + length bytes taken from the buffer
				// always stay inside its 256.
				unsigned char lengthPrefixed[256] = {0};
				if (procs.getString(token, lengthPrefixed) != kWPNoError)
					return false;
				holder.SetString(key,
								 std::string(reinterpret_cast<char const*>(lengthPrefixed + 1), lengthPrefixed[0]));
				return true;
			}
			case kTypeCodeBoolean:
			{
				uint8_t value = 0;
				if (procs.getBoolean(token, &value) != kWPNoError)
					return false;
				// Any nonzero byte from the host reads as true.
				holder.SetBoolean(key, value != 0);
				return true;
			}
		}
		XTHROW_WITH_FILE_AND_LINE(XDataHolderException(3));
	}

	// Nothing is disposed for a null handle or when the record offers no handle procedures.
	void DisposeHandle(FilterRecord const* record, WPHandle handle)
	{
		if (handle != nullptr && record->handleProcs != nullptr)
			record->handleProcs->dispose(handle);
	}
}

void SaveToPSStorage(XDataHolder& holder)
{
	FilterRecord* record = GetPSFilterRecord();
	WPDescriptorParameters* scripting = record->descriptorParameters;
	if (scripting == nullptr)
		return;
	XASSERT(scripting->writeProcs != nullptr);
	WPWriteDescriptorProcs const& procs = *scripting->writeProcs;
	// The token is opened outside the try block, so the catch block can close it and dispose
	// whatever handle close produced before rethrowing. This keeps the host from being left with
	// an open token.
	WPWriteToken token = procs.open();
	XASSERT(token != nullptr);
	XPSPlugin const& plugin = XPSPlugin::GetPlugin();
	try
	{
		boost::shared_ptr<XDataHolderSchema> const schema = holder.GetSchema();
		for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft();
			 pair->MoveToNextPair())
			WriteValue(procs, token, plugin.GetPluginPSKey(pair->GetKey()), pair->GetTypeCode(), holder,
					   pair->GetKey());
	}
	catch (...)
	{
		WPHandle abandoned = nullptr;
		procs.close(token, &abandoned);
		DisposeHandle(record, abandoned);
		throw;
	}
	WPHandle written = nullptr;
	// When close fails or yields no handle, the previous descriptor and recordInfo stay as they
	// were.
	if (procs.close(token, &written) != kWPNoError || written == nullptr)
	{
		DisposeHandle(record, written);
		return;
	}
	// The old descriptor is disposed before the new handle takes its place, so the record holds
	// only the freshly written one.
	DisposeHandle(record, scripting->descriptor);
	scripting->descriptor = written;
	scripting->recordInfo = kWPRecordDialogOptional;
}

bool LoadFromPSStorage(XDataHolder& holder)
{
	FilterRecord* record = GetPSFilterRecord();
	WPDescriptorParameters* scripting = record->descriptorParameters;
	if (scripting == nullptr)
		return false;
	XASSERT(scripting->readProcs != nullptr);
	// With no recorded descriptor, the function returns false before any token is opened.
	if (scripting->descriptor == nullptr)
		return false;
	WPReadDescriptorProcs const& procs = *scripting->readProcs;
	WPReadToken token = procs.open(scripting->descriptor, nullptr);
	XASSERT(token != nullptr);
	XPSPlugin const& plugin = XPSPlugin::GetPlugin();
	// Values are collected in this scratch holder, so a failed close leaves the caller's holder
	// untouched.
	boost::shared_ptr<XDataHolder> const scratch = ManufacturerDefaultDataHolder();
	boost::shared_ptr<XDataHolderSchema> const schema = holder.GetSchema();
	WPStatus status = kWPNoError;
	try
	{
		WPDescriptorKey key = 0;
		WPDescriptorType type = 0;
		int32_t flags = 0;
		// For each descriptor key, the first schema entry with the same plug-in key ends the
		// search whether or not its type matches. A mismatched type, or a value the host won't
		// give as that type, leaves the scratch value as it was.
		while (procs.getKey(token, &key, &type, &flags))
		{
			for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft();
				 pair->MoveToNextPair())
			{
				if (plugin.GetPluginPSKey(pair->GetKey()) != key)
					continue;
				if (type == GetDescriptorType(pair->GetTypeCode()))
					ReadValue(procs, token, pair->GetTypeCode(), *scratch, pair->GetKey());
				break;
			}
		}
	}
	catch (...)
	{
		// On an exception the token is closed but the descriptor stays in the record.
		procs.close(token);
		throw;
	}
	status = procs.close(token);
	// Once close returns, the descriptor is disposed and cleared whatever the status, so it is
	// read at most once.
	DisposeHandle(record, scripting->descriptor);
	scripting->descriptor = nullptr;
	if (status != kWPNoError)
		return false;
	SetValuesFromHolder(holder, *scratch);
	return true;
}
