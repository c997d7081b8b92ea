#pragma once

#include <boost/shared_ptr.hpp>

#include "XDataHolder.h"
#include "XPersistantDataReaderWriter.h"

// The process-wide store of a filter window's last rectangle, kept in the
// settings file "<product name> WindowSize" of the product's settings folder as
// four lines key:value (0 top, 1 bottom, 2 left, 3 right, global coordinates).
//
// The file is a convenience: a missing, unreadable or incomplete file reads as
// absent (all four values 0) and is overwritten at the next save; a failed
// save is ignored.
class XPhotoshopPluginsStorageForWindowSize
{
public:
	enum XWindowSizeIdentifier { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

	static boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> GetInstance();
	static boost::shared_ptr<XPhotoshopPluginsStorageForWindowSize> Manufacture();

	// The stored values; first made with all four keys 0.
	boost::shared_ptr<XDataHolder> GetDataHolder();
	long GetStoredValueFor(XWindowSizeIdentifier identifier) const;
	// Sets the value and saves the whole holder.
	void StoreValueFor(XWindowSizeIdentifier identifier, long const& value);
	// Sets all four values and saves them in one write.
	void StoreRectangle(long top, long bottom, long left, long right);
	boost::shared_ptr<XPersistantDataReaderWriter> GetStorageInstance();

private:
	void Load();
	void Save();

	boost::shared_ptr<XDataHolder> _holder;
	boost::shared_ptr<XPersistantDataReaderWriter> _storage;
};
