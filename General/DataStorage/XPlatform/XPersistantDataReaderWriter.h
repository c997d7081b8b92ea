#pragma once

#include <boost/shared_ptr.hpp>

#include "XDataHolder.h"

// Loads data holders from persistent storage.
class XPersistantDataReader
{
public:
	virtual ~XPersistantDataReader() = default;

	// A new holder with the given holder's values, each replaced by the value
	// the storage holds for its key where it holds a readable one; an empty
	// pointer when the storage holds nothing. The given holder is not changed.
	virtual boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const = 0;
	// A new holder with the readable values the storage holds for the schema's
	// keys, read as the schema's types; an empty pointer when the storage holds
	// nothing.
	virtual boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolderSchema> schema) const = 0;
};

// Saves data holders to persistent storage.
class XPersistantDataWriter
{
public:
	virtual ~XPersistantDataWriter() = default;

	// Stores every value of the holder in place of what was stored before.
	// True when all was stored; on false the previous content is unchanged.
	// The flag is not looked at.
	virtual bool SaveToStorage(boost::shared_ptr<XDataHolder> holder, bool flag) const = 0;
};

class XPersistantDataReaderWriter : public XPersistantDataReader, public XPersistantDataWriter
{
};
