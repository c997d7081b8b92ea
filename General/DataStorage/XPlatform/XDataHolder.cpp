/*
 * Holds the shared parts of the data holder interface. These are the key-range check, the factory
 * for the map-backed holder, and a copy between holders. The copy walks the source's schema and
 * moves each value through the typed getter and setter chosen for its type code.
 */
#include "XDataHolder.h"

#include "XDataHolderException.h"
#include "XDataHolderUsingMap.h"

XDataHolder::~XDataHolder() = default;

bool XDataHolder::HasInclusiveKeyRange(int first, int last) const
{
	bool hasAll = true;
	// The counter is a long so that a range ending at INT_MAX can end where long is wider than
	// int. The loop stops at the first missing key.
	for (long key = first; key <= last && hasAll; ++key)
		hasAll = HasKey(static_cast<int>(key));
	return hasAll;
}

XDataHolderSchema::~XDataHolderSchema() = default;

boost::shared_ptr<XDataHolder> ManufacturerDefaultDataHolder()
{
	return boost::shared_ptr<XDataHolder>(new XDataHolderUsingMap);
}

void ThrowUnsupportedTypeCode()
{
	XTHROW_WITH_FILE_AND_LINE(XDataHolderException(3));
}

void SetValuesFromHolder(XDataHolder& destination, XDataHolder const& source)
{
	boost::shared_ptr<XDataHolderSchema> const schema = source.GetSchema();
	for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft(); pair->MoveToNextPair())
	{
		int const key = pair->GetKey();
		DispatchOnTypeCode(pair->GetTypeCode(), [&](auto type) {
			// The value is value-initialised and then overwritten by the source's getter for that
			// key's exact type.
			typename decltype(type)::type value{};
			GetTypedValue(source, key, value);
			SetTypedValue(destination, key, value);
		});
	}
}
