/*
 * Saves a data holder as one key:value line per schema entry and loads it back by matching each
 * line's key to a schema. Paths come from XPathRepresentation. Writing goes through an
 * XFileHandle, whose commit swaps in the new file. Reading walks the lines with ReadLine,
 * SplitLine and ParseValue, so one bad line costs only its own key.
 */
#include "XPersistantDataReaderWriterUsingFile.h"

#include <map>

#include "XException.h"

XPersistantDataReaderWriterUsingFile::XPersistantDataReaderWriterUsingFile(
	std::string const& fileName, XPathRepresentation::XRecognizedSpecialLocations location)
	: _fileName(fileName), _location(location)
{
}

XPathRepresentation::XRecognizedSpecialLocations XPersistantDataReaderWriterUsingFile::GetBaseLocation() const
{
	return _location;
}

boost::shared_ptr<XPathRepresentation> XPersistantDataReaderWriterUsingFile::GetPathRepresentation(bool forWrite) const
{
	return forWrite ? XPathRepresentation::ManufactureForWriteAtRecognizedLocationWithFileName(_location, _fileName)
					: XPathRepresentation::ManufactureForReadAtRecognizedLocationWithFileName(_location, _fileName);
}

bool XPersistantDataReaderWriterUsingFile::IsInStorage() const
{
	// Only asks whether the file exists; nothing is opened.
	return static_cast<bool>(GetPathRepresentation(false));
}

bool XPersistantDataReaderWriterUsingFile::IsInStorage(std::string const& fileName,
													   XPathRepresentation::XRecognizedSpecialLocations location)
{
	XPersistantDataReaderWriterUsingFile const file(fileName, location);
	if (!file.IsInStorage())
		return false;
	// Also opening the file catches one that exists but cannot be read.
	XFileHandle const handle(file.GetPathRepresentation(false)->GetFullPathForSTDIOFunction(), false, false);
	return handle.handleIsValid();
}

bool XPersistantDataReaderWriterUsingFile::SaveToStorage(boost::shared_ptr<XDataHolder> holder, bool) const
{
	XASSERT(holder);
	boost::shared_ptr<XPathRepresentation> const path = GetPathRepresentation(true);
	XASSERT(path);
	// Lines go to a new file beside the target; if CommitChanges is never reached, for example
	// because a getter throws, the handle's destructor discards them.
	XFileHandle handle(path->GetFullPathForSTDIOFunction(), true, true);
	boost::shared_ptr<XDataHolderSchema> const schema = holder->GetSchema();
	for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft(); pair->MoveToNextPair())
		SetInFileSystemBasedOnTypeEnum(pair->GetTypeCode(), pair->GetKey(), handle, *holder);
	// On false the previous file stays as it was, because the commit replaces it only after every
	// line was written.
	return handle.CommitChanges();
}

boost::shared_ptr<XDataHolder>
XPersistantDataReaderWriterUsingFile::LoadFromStorage(boost::shared_ptr<XDataHolderSchema> schema) const
{
	XASSERT(schema);
	boost::shared_ptr<XPathRepresentation> const path = GetPathRepresentation(false);
	if (!path)
		return boost::shared_ptr<XDataHolder>();
	XFileHandle const handle(path->GetFullPathForSTDIOFunction(), false, false);
	if (!handle.handleIsValid())
		return boost::shared_ptr<XDataHolder>();

	// Key to type code, so that each line's key is looked up once and decides its type only
	// through the schema.
	std::map<int, XTypeCode> codes;
	for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft(); pair->MoveToNextPair())
		codes[pair->GetKey()] = pair->GetTypeCode();

	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	std::string line;
	while (handle.ReadLine(line))
	{
		int key = 0;
		std::string valueText;
		// A line without a colon or without an integer key is passed over; it does not end the
		// load.
		if (!XFileHandle::SplitLine(line, key, valueText))
			continue;
		std::map<int, XTypeCode>::const_iterator const code = codes.find(key);
		// A key the schema does not know is passed over. The parse result is not checked, so an
		// unreadable value leaves the holder's entry as it was.
		if (code != codes.end())
			SetInHolderFromFileSystemBasedOnTypeEnum(code->second, key, *holder, valueText);
	}
	return holder;
}

boost::shared_ptr<XDataHolder>
XPersistantDataReaderWriterUsingFile::LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const
{
	XASSERT(holder);
	// The file's own values, whatever a derived storage adds to the schema
	// form; the schema is a view of the holder, which the argument keeps alive.
	boost::shared_ptr<XDataHolder> const stored =
		XPersistantDataReaderWriterUsingFile::LoadFromStorage(holder->GetSchema());
	if (!stored)
		return stored;
	// Cloned so that the caller's holder stays unchanged; the stored values then overwrite only
	// the keys the file supplied.
	boost::shared_ptr<XDataHolder> const result = holder->GetClone();
	SetValuesFromHolder(*result, *stored);
	return result;
}

void XPersistantDataReaderWriterUsingFile::SetInFileSystemBasedOnTypeEnum(XTypeCode code, int key, XFileHandle& handle,
																		  XDataHolder const& holder) const
{
	// The lambda is instantiated for each value type: the tag's nested type declares the value,
	// which the typed getter fills before it is written.
	DispatchOnTypeCode(code, [&](auto type) {
		typename decltype(type)::type value{};
		GetTypedValue(holder, key, value);
		handle.WriteIndexAndValue(key, value);
	});
}

bool XPersistantDataReaderWriterUsingFile::SetInHolderFromFileSystemBasedOnTypeEnum(XTypeCode code, int key,
																					XDataHolder& holder,
																					std::string const& valueText) const
{
	bool stored = false;
	DispatchOnTypeCode(code, [&](auto type) {
		typename decltype(type)::type value{};
		// Stored only when the whole text parses as that type, so a partly read number never
		// reaches the holder.
		stored = XFileHandle::ParseValue(valueText, value);
		if (stored)
			SetTypedValue(holder, key, value);
	});
	return stored;
}
