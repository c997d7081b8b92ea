#pragma once

#include "XPersistantDataReaderWriterUsingFile.h"

// The parameters' store of a filter run: the product's settings file and the
// host's scripting descriptor. Saving writes the file, then the descriptor;
// loading lays the file's values over the defaults and the descriptor's over
// those, key by key.
class MPSPersistantDataReaderWriterUsingFile : public XPersistantDataReaderWriterUsingFile
{
public:
	MPSPersistantDataReaderWriterUsingFile(std::string const& fileName,
										   XPathRepresentation::XRecognizedSpecialLocations location);

	bool SaveToStorage(boost::shared_ptr<XDataHolder> holder, bool flag) const override;
	// The holder's values (the defaults), replaced by the file's and then by the
	// descriptor's; an empty pointer when neither holds anything.
	boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const override;
	// The file's values for the schema, or zeros without a file, replaced by the
	// descriptor's; an empty pointer when neither holds anything.
	boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolderSchema> schema) const override;

	void ZeroTheHolder(XTypeCode code, int key, XDataHolder& holder) const;
};
