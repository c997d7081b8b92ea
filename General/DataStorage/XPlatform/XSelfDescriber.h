#pragma once

#include <boost/shared_ptr.hpp>

#include "XDataHolder.h"
#include "XPersistantDataReaderWriter.h"

// The base of every parameter class: the object describes itself as a data
// holder and makes new objects of its own class from one.
class XSelfDescriber
{
public:
	virtual ~XSelfDescriber() = default;

	// One entry per parameter, under its key and with its value type.
	virtual boost::shared_ptr<XDataHolder> GetDataHolder() const = 0;
	virtual boost::shared_ptr<XSelfDescriber> GetClone() const = 0;
	// A new object read from the holder, which has at least this object's keys
	// with their types (XDataHolderException code 1 or 2 otherwise).
	virtual boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const = 0;

	// From the holder; a clone of this object when there is none.
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolder(XDataHolder const* holder) const;
	// From what the reader's storage holds, with this object's values where
	// it holds none; a clone of this object when there is no reader.
	boost::shared_ptr<XSelfDescriber> ManufactureFromReader(XPersistantDataReader const* reader) const;
};
