#pragma once

#include <string>

#include "XDataHolder.h"
#include "XFileHandle.h"
#include "XPathRepresentation.h"
#include "XPersistantDataReaderWriter.h"

// Keeps one data holder in a settings file at a recognised location: one line
// per key, in ascending key order, read back by key against a schema.
//
// A file that cannot be read never stops a run: lines are matched to the
// schema's keys, a line that is unreadable or whose key the schema does not
// know is passed over, and every key without a readable line keeps the value
// the caller gave (its default). The next save rewrites the whole file.
//
// When the user's preferences folder cannot be located at all, every call
// that needs the file's path raises XIOException "Could not locate
// preferences directory." to the caller.
class XPersistantDataReaderWriterUsingFile : public XPersistantDataReaderWriter
{
public:
	XPersistantDataReaderWriterUsingFile(std::string const& fileName,
										 XPathRepresentation::XRecognizedSpecialLocations location);

	XPathRepresentation::XRecognizedSpecialLocations GetBaseLocation() const;
	// For writing, the location's missing folders are made first; for reading,
	// an empty pointer when the file does not exist.
	boost::shared_ptr<XPathRepresentation> GetPathRepresentation(bool forWrite) const;
	bool IsInStorage() const;
	// Whether the file exists at the location and can be opened for reading.
	static bool IsInStorage(std::string const& fileName, XPathRepresentation::XRecognizedSpecialLocations location);

	// Writes the whole holder into a new file that then replaces the old one;
	// false, with the old file unchanged, when that could not be done.
	bool SaveToStorage(boost::shared_ptr<XDataHolder> holder, bool flag) const override;
	boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolderSchema> schema) const override;
	// The holder's values with the file's readable values in their place; this
	// file's values only, also in a derived storage.
	boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const override;

	// Writes the key's line, read from the holder with the type code's getter.
	void SetInFileSystemBasedOnTypeEnum(XTypeCode code, int key, XFileHandle& handle, XDataHolder const& holder) const;
	// Stores the value text read as the type code's type under the key; false,
	// storing nothing, when the text is not such a value.
	bool SetInHolderFromFileSystemBasedOnTypeEnum(XTypeCode code, int key, XDataHolder& holder,
												  std::string const& valueText) const;

private:
	std::string _fileName;
	XPathRepresentation::XRecognizedSpecialLocations _location;
};
