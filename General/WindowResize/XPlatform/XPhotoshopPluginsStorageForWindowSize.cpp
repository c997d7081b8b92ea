/*
 * Holds the window rectangle in a data holder backed by a settings file. GetInstance makes one
 * store per process and loads it on first use; Load opens the file and keeps its contents only
 * when all four keys are present, otherwise the holder is the default one with four zeros. Each
 * store call updates the holder and then writes the whole holder back.
 */
#include "XPhotoshopPluginsStorageForWindowSize.h"

#include "XException.h"
#include "XPersistantDataReaderWriterUsingFile.h"
#include "XProductInfo.h"

boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> XPhotoshopPluginsStorageForWindowSize::GetInstance()
{
	static boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> const instance = Manufacture();
	return instance;
}

boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> XPhotoshopPluginsStorageForWindowSize::Manufacture()
{
	boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> const store(new XPhotoshopPluginsStorageForWindowSize);
	store->Load();
	return store;
}

void XPhotoshopPluginsStorageForWindowSize::Load()
{
	_storage.reset(new XPersistantDataReaderWriterUsingFile(
		XProductInfo::GetProductInfo().GetProductName() + " WindowSize", XPathRepresentation::kProductSettingsFolder));
	// The holder is cleared first so GetDataHolder builds fresh defaults, whose schema guides the
	// read.
	_holder.reset();
	boost::shared_ptr<XDataHolder> const defaults = GetDataHolder();
	try
	{
		boost::shared_ptr<XDataHolder> const loaded = _storage->LoadFromStorage(defaults->GetSchema());
		// Only a whole rectangle counts; anything less reads as no file.
		if (loaded && loaded->HasInclusiveKeyRange(kTop, kRight))
			_holder = loaded;
	}
	catch (...)
	{
		// A file that cannot be read is no file: the defaults stand.
	}
}

boost::shared_ptr<XDataHolder> XPhotoshopPluginsStorageForWindowSize::GetDataHolder()
{
	if (!_holder)
	{
		_holder = ManufacturerDefaultDataHolder();
		XASSERT(_holder != nullptr);
		// Keys 0..3 are set to 0, matching the all-zero "nothing stored" test in
		// SetWindowStartSize.
		for (int key = kTop; key <= kRight; ++key)
			_holder->SetSInt32(key, 0);
	}
	return _holder;
}

long XPhotoshopPluginsStorageForWindowSize::GetStoredValueFor(XWindowSizeIdentifier identifier) const
{
	// A missing holder or key reads as 0, the same as an absent rectangle.
	if (!_holder || !_holder->HasKey(identifier))
		return 0;
	return _holder->GetSInt32(identifier);
}

void XPhotoshopPluginsStorageForWindowSize::StoreValueFor(XWindowSizeIdentifier identifier, long const& value)
{
	// Saving after a single value writes the new value beside the three old ones; StoreRectangle
	// sets all four before its one save.
	GetDataHolder()->SetSInt32(identifier, static_cast<std::int32_t>(value));
	Save();
}

void XPhotoshopPluginsStorageForWindowSize::StoreRectangle(long top, long bottom, long left, long right)
{
	boost::shared_ptr<XDataHolder> const holder = GetDataHolder();
	holder->SetSInt32(kTop, static_cast<std::int32_t>(top));
	holder->SetSInt32(kBottom, static_cast<std::int32_t>(bottom));
	holder->SetSInt32(kLeft, static_cast<std::int32_t>(left));
	holder->SetSInt32(kRight, static_cast<std::int32_t>(right));
	Save();
}

void XPhotoshopPluginsStorageForWindowSize::Save()
{
	try
	{
		GetStorageInstance()->SaveToStorage(GetDataHolder(), true);
	}
	catch (...)
	{
		// The window's place is a convenience: the user's choice stands without it.
	}
}

boost::shared_ptr<XPersistantDataReaderWriter> XPhotoshopPluginsStorageForWindowSize::GetStorageInstance()
{
	if (!_storage)
		Load();
	return _storage;
}
