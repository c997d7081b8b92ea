/*
 * Keeps the last-chosen camera maker and model in one process-wide store, made lazily and backed
 * by a file in the common settings folder. GetInstance builds the store on first use through
 * Manufacture, which starts from a holder with both names empty and replaces it with what the file
 * yields; ForgetInstance drops it so the next access reads the file again. Every change sets the
 * value in memory and then saves the whole holder, and XLastUsedCameraModel forwards its four
 * calls to the one store.
 */
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

#include "XException.h"
#include "XPersistantDataReaderWriterUsingFile.h"

boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera>&
XPhotoshopPluginsStorageForLastUsedCamera::GetInstancePointer()
{
	// Reset by ForgetInstance; GetInstance rebuilds it on the next access.
	static boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera> instance;
	return instance;
}

XPhotoshopPluginsStorageForLastUsedCamera& XPhotoshopPluginsStorageForLastUsedCamera::GetInstance()
{
	boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera>& instance = GetInstancePointer();
	if (!instance)
		instance = Manufacture();
	return *instance;
}

void XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance()
{
	GetInstancePointer().reset();
}

boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera> XPhotoshopPluginsStorageForLastUsedCamera::Manufacture()
{
	boost::shared_ptr<XPhotoshopPluginsStorageForLastUsedCamera> const store(
		new XPhotoshopPluginsStorageForLastUsedCamera);
	// The defaults are built before loading so that the reader has values to fall back on for each
	// key.
	boost::shared_ptr<XDataHolder> const defaults = store->GetDataHolder();
	// The file's readable values over the defaults; lines that cannot be read
	// leave their key's default. Nothing here may stop a run.
	try
	{
		boost::shared_ptr<XDataHolder> const loaded = store->GetStorageInstance()->LoadFromStorage(defaults);
		// An empty result leaves the default holder in place.
		if (loaded)
			store->_holder = loaded;
	}
	catch (XException const&)
	{
	}
	return store;
}

boost::shared_ptr<XDataHolder> XPhotoshopPluginsStorageForLastUsedCamera::ManufactureDefaultHolder()
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	XASSERT(holder);
	// Both keys exist from the start, so with no file GetStoredValueFor yields empty names instead
	// of empty pointers.
	holder->SetString(kLastUsedManufacturer, std::string());
	holder->SetString(kLastUsedModel, std::string());
	return holder;
}

boost::shared_ptr<XDataHolder> XPhotoshopPluginsStorageForLastUsedCamera::GetDataHolder()
{
	if (!_holder)
		_holder = ManufactureDefaultHolder();
	return _holder;
}

boost::shared_ptr<XPersistantDataReaderWriter> XPhotoshopPluginsStorageForLastUsedCamera::GetStorageInstance()
{
	if (!_storage)
		_storage.reset(
			new XPersistantDataReaderWriterUsingFile(GetFileName(), XPathRepresentation::kCommonSettingsFolder));
	return _storage;
}

boost::shared_ptr<std::string> XPhotoshopPluginsStorageForLastUsedCamera::GetStoredValueFor(XLastUsedIdentifier key)
{
	boost::shared_ptr<XDataHolder> const holder = GetDataHolder();
	// A key holding a non-string value counts as absent.
	if (!holder->HasKey(key) || holder->GetTypeForKey(key) != typeid(std::string))
		return boost::shared_ptr<std::string>();
	return boost::shared_ptr<std::string>(new std::string(holder->GetString(key)));
}

void XPhotoshopPluginsStorageForLastUsedCamera::StoreValueFor(XLastUsedIdentifier key, std::string const& value)
{
	// Set in memory before saving, so the chosen value is kept even when the write throws.
	GetDataHolder()->SetString(key, value);
	// A store that cannot be written keeps the choice for this run only.
	try
	{
		GetStorageInstance()->SaveToStorage(GetDataHolder(), true);
	}
	catch (XException const&)
	{
	}
}

boost::shared_ptr<std::string> XLastUsedCameraModel::GetLastUsedManufacturer()
{
	return XPhotoshopPluginsStorageForLastUsedCamera::GetInstance().GetStoredValueFor(
		XPhotoshopPluginsStorageForLastUsedCamera::kLastUsedManufacturer);
}

boost::shared_ptr<std::string> XLastUsedCameraModel::GetLastUsedModel()
{
	return XPhotoshopPluginsStorageForLastUsedCamera::GetInstance().GetStoredValueFor(
		XPhotoshopPluginsStorageForLastUsedCamera::kLastUsedModel);
}

void XLastUsedCameraModel::SetLastUsedManufacturer(std::string const& maker)
{
	XPhotoshopPluginsStorageForLastUsedCamera::GetInstance().StoreValueFor(
		XPhotoshopPluginsStorageForLastUsedCamera::kLastUsedManufacturer, maker);
}

void XLastUsedCameraModel::SetLastUsedModel(std::string const& model)
{
	XPhotoshopPluginsStorageForLastUsedCamera::GetInstance().StoreValueFor(
		XPhotoshopPluginsStorageForLastUsedCamera::kLastUsedModel, model);
}
