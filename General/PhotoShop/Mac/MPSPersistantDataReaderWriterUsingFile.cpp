/*
 * Saves a filter's parameters to the product's settings file and then to the host's scripting
 * descriptor, and loads them back in that order so that the descriptor's values win. Loading
 * starts from the file's values if the file can be read; otherwise it starts from a copy of the
 * caller's defaults, or from zeros built from the schema. An empty pointer means neither the file
 * nor the descriptor supplied anything.
 */
#include "MPSPersistantDataReaderWriterUsingFile.h"

#include "XPSScriptingParameters.h"

MPSPersistantDataReaderWriterUsingFile::MPSPersistantDataReaderWriterUsingFile(
	std::string const& fileName, XPathRepresentation::XRecognizedSpecialLocations location)
	: XPersistantDataReaderWriterUsingFile(fileName, location)
{
}

// The flag passed in is ignored and the file save always gets true. The result reports only the
// file save; the descriptor write follows whatever that save returned.
bool MPSPersistantDataReaderWriterUsingFile::SaveToStorage(boost::shared_ptr<XDataHolder> holder, bool) const
{
	bool const saved = XPersistantDataReaderWriterUsingFile::SaveToStorage(holder, true);
	SaveToPSStorage(*holder);
	return saved;
}

boost::shared_ptr<XDataHolder>
MPSPersistantDataReaderWriterUsingFile::LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const
{
	boost::shared_ptr<XDataHolder> const fromFile = XPersistantDataReaderWriterUsingFile::LoadFromStorage(holder);
	// Without a file, the descriptor's values go into a clone, so the caller's default holder is
	// never changed.
	boost::shared_ptr<XDataHolder> const loaded = fromFile ? fromFile : holder->GetClone();
	bool const fromDescriptor = LoadFromPSStorage(*loaded);
	// If the file load failed and the descriptor supplied nothing, the clone holds only defaults,
	// and the caller gets an empty pointer instead.
	if (!fromFile && !fromDescriptor)
		return boost::shared_ptr<XDataHolder>();
	return loaded;
}

boost::shared_ptr<XDataHolder>
MPSPersistantDataReaderWriterUsingFile::LoadFromStorage(boost::shared_ptr<XDataHolderSchema> schema) const
{
	boost::shared_ptr<XDataHolder> loaded = XPersistantDataReaderWriterUsingFile::LoadFromStorage(schema);
	bool const fromFile = static_cast<bool>(loaded);
	if (!fromFile)
	{
		loaded = ManufacturerDefaultDataHolder();
		// Every key of the schema gets a value-initialised entry of its own type. Keys the
		// descriptor does not supply therefore still read as zero.
		for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft();
			 pair->MoveToNextPair())
			ZeroTheHolder(pair->GetTypeCode(), pair->GetKey(), *loaded);
	}
	bool const fromDescriptor = LoadFromPSStorage(*loaded);
	if (!fromFile && !fromDescriptor)
		return boost::shared_ptr<XDataHolder>();
	return loaded;
}

void MPSPersistantDataReaderWriterUsingFile::ZeroTheHolder(XTypeCode code, int key, XDataHolder& holder) const
{
	// The lambda receives a tag whose type member is the C++ type for the code, and T() writes
	// that type's value-initialised value, 0 for arithmetic types.
	DispatchOnTypeCode(code, [&](auto type) {
		typedef typename decltype(type)::type T;
		SetTypedValue(holder, key, T());
	});
}
