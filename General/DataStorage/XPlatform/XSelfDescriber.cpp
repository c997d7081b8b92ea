/*
 * Builds a new object of the same class from a holder or from a reader's storage; with no holder,
 * no reader or nothing stored, the result is a clone of this object.
 */
#include "XSelfDescriber.h"

boost::shared_ptr<XSelfDescriber> XSelfDescriber::ManufactureFromHolder(XDataHolder const* holder) const
{
	return holder == nullptr ? GetClone() : ManufactureFromHolderSelf(*holder);
}

boost::shared_ptr<XSelfDescriber> XSelfDescriber::ManufactureFromReader(XPersistantDataReader const* reader) const
{
	if (reader == nullptr)
		return GetClone();
	boost::shared_ptr<XDataHolder> const loaded = reader->LoadFromStorage(GetDataHolder());
	return ManufactureFromHolder(loaded.get());
}
