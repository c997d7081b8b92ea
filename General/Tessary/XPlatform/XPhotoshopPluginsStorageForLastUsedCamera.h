#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "XDataHolder.h"
#include "XPersistantDataReaderWriter.h"

// The camera maker and model the user chose last, kept across runs and
// products in the settings file "LastCamera V2" of the common settings
// folder: key 0 the maker, key 1 the model, both strings.
//
// The file is shared and comes from outside: a missing, unreadable or damaged
// file reads as no last camera (empty names) and is rewritten at the next
// change; every change rewrites the whole file through a new file that
// replaces the old one.
class XPhotoshopPluginsStorageForLastUsedCamera
{
public:
	enum XLastUsedIdentifier { kLastUsedManufacturer = 0, kLastUsedModel = 1 };

	static XPhotoshopPluginsStorageForLastUsedCamera& GetInstance();
	static boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera> Manufacture();
	// Drops the store, so that the next GetInstance reads the file again.
	static void ForgetInstance();

	// The current values; made with both names empty when there are none.
	boost::shared_ptr<XDataHolder> GetDataHolder();
	boost::shared_ptr<XPersistantDataReaderWriter> GetStorageInstance();

	// Empty when the holder lacks the key.
	boost::shared_ptr<std::string> GetStoredValueFor(XLastUsedIdentifier key);
	// Sets the value and rewrites the file with both keys.
	void StoreValueFor(XLastUsedIdentifier key, std::string const& value);

	static char const* GetFileName() { return "LastCamera V2"; }

private:
	static boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera>& GetInstancePointer();
	static boost::shared_ptr<XDataHolder> ManufactureDefaultHolder();

	boost::shared_ptr<XDataHolder> _holder;
	boost::shared_ptr<XPersistantDataReaderWriter> _storage;
};

// The last-used camera through the one store.
class XLastUsedCameraModel
{
public:
	static boost::shared_ptr<std::string> GetLastUsedManufacturer();
	static boost::shared_ptr<std::string> GetLastUsedModel();
	static void SetLastUsedManufacturer(std::string const& maker);
	static void SetLastUsedModel(std::string const& model);
};
