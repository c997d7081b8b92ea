/*
 * Stores data holder values as boost::any entries in a std::map keyed by int. The stored type
 * inside each any is the value's type. Setters overwrite the entry, and getters succeed only when
 * the requested type matches exactly. The schema keeps a reference to the holder. Its iterators
 * walk the map directly and turn each stored type into a type code.
 */
#include "XDataHolderUsingMap.h"

#include "XDataHolderException.h"
#include "XTypeNameMap.h"

bool XDataHolderUsingMap::HasKey(int key) const
{
	return _storage.find(key) != _storage.end();
}

template <class T>
T XDataHolderUsingMap::RetrieveType(int key) const
{
	// Outside the type check: a missing key is always code 1.
	boost::any const& value = GetMapRecord(key).second;
	// The pointer form of any_cast yields null on any type mismatch, with no conversion. For
	// example, an int32 stored under a key makes GetUInt32 on that key raise code 2.
	T const* typed = boost::any_cast<T>(&value);
	if (typed == nullptr)
		XTHROW_WITH_FILE_AND_LINE(XDataHolderException(2));
	return *typed;
}

// The template is defined only in this file, so only these six instantiations exist for callers.
template std::uint32_t XDataHolderUsingMap::RetrieveType<std::uint32_t>(int) const;
template std::int32_t XDataHolderUsingMap::RetrieveType<std::int32_t>(int) const;
template double XDataHolderUsingMap::RetrieveType<double>(int) const;
template float XDataHolderUsingMap::RetrieveType<float>(int) const;
template std::string XDataHolderUsingMap::RetrieveType<std::string>(int) const;
template bool XDataHolderUsingMap::RetrieveType<bool>(int) const;

std::uint32_t XDataHolderUsingMap::GetUInt32(int key) const
{
	return RetrieveType<std::uint32_t>(key);
}

std::int32_t XDataHolderUsingMap::GetSInt32(int key) const
{
	return RetrieveType<std::int32_t>(key);
}

double XDataHolderUsingMap::GetDouble(int key) const
{
	return RetrieveType<double>(key);
}

float XDataHolderUsingMap::GetFloat(int key) const
{
	return RetrieveType<float>(key);
}

std::string XDataHolderUsingMap::GetString(int key) const
{
	return RetrieveType<std::string>(key);
}

bool XDataHolderUsingMap::GetBoolean(int key) const
{
	return RetrieveType<bool>(key);
}

void XDataHolderUsingMap::SetUInt32(int key, std::uint32_t const& value)
{
	// The static type of the argument becomes the stored type. A key set with SetFloat answers
	// only GetFloat, and GetDouble on it raises code 2.
	InsertInMap(key, value);
}

void XDataHolderUsingMap::SetSInt32(int key, std::int32_t const& value)
{
	InsertInMap(key, value);
}

void XDataHolderUsingMap::SetDouble(int key, double const& value)
{
	InsertInMap(key, value);
}

void XDataHolderUsingMap::SetFloat(int key, float const& value)
{
	InsertInMap(key, value);
}

void XDataHolderUsingMap::SetString(int key, std::string const& value)
{
	InsertInMap(key, value);
}

void XDataHolderUsingMap::SetBoolean(int key, bool const& value)
{
	InsertInMap(key, value);
}

void XDataHolderUsingMap::EraseKey(int key)
{
	// Erasing by key removes at most one entry.
	_storage.erase(key);
}

boost::shared_ptr<XDataHolder> XDataHolderUsingMap::GetClone() const
{
	// The copy constructor copies the map, and each any copies its value, so later changes to
	// either holder do not reach the other.
	return boost::shared_ptr<XDataHolder>(new XDataHolderUsingMap(*this));
}

std::type_info const& XDataHolderUsingMap::GetTypeForKey(int key) const
{
	// A missing key raises code 1 here too, before any type is read.
	return GetMapRecord(key).second.type();
}

boost::shared_ptr<XDataHolderSchema> XDataHolderUsingMap::GetSchema() const
{
	// The schema refers to this holder instead of copying it, which is why the holder must outlive
	// it.
	return boost::shared_ptr<XDataHolderSchema>(new XDataHolderUsingMapSchema(*this));
}

XDataHolderUsingMap::XStorageMap& XDataHolderUsingMap::GetStorageMap()
{
	return _storage;
}

XDataHolderUsingMap::XStorageMap const& XDataHolderUsingMap::GetStorageMap() const
{
	return _storage;
}

XDataHolderUsingMap::XStorageMap::value_type& XDataHolderUsingMap::GetMapRecord(int key)
{
	XStorageMap::iterator const found = _storage.find(key);
	if (found == _storage.end())
		XTHROW_WITH_FILE_AND_LINE(XDataHolderException(1));
	return *found;
}

XDataHolderUsingMap::XStorageMap::value_type const& XDataHolderUsingMap::GetMapRecord(int key) const
{
	// Reuses the lookup and throw of the non-const version, which does not change the map.
	return const_cast<XDataHolderUsingMap&>(*this).GetMapRecord(key);
}

void XDataHolderUsingMap::InsertInMap(int key, boost::any const& value)
{
	// operator[] inserts a new key or replaces both the value and the type of an existing one.
	_storage[key] = value;
}

XDataHolderUsingMapSchema::XDataHolderUsingMapSchema(XDataHolderUsingMap const& holder) : _holder(holder)
{
}

boost::shared_ptr<XSchemaIterator> XDataHolderUsingMapSchema::GetIterator() const
{
	XDataHolderUsingMap::XStorageMap const& storage = _holder.GetStorageMap();
	// Begin and end are taken now, so erasing an entry while the iterator walks the map
	// invalidates it.
	return boost::shared_ptr<XDataHolderUsingMapSchemaIterator>(
		new XDataHolderUsingMapSchemaIterator(storage.begin(), storage.end()));
}

int XDataHolderUsingMapSchema::GetHash() const
{
	// Every schema reports the hash 0.
	return 0;
}

XDataHolderUsingMapSchemaIterator::XDataHolderUsingMapSchemaIterator(
	XDataHolderUsingMap::XStorageMap::const_iterator begin, XDataHolderUsingMap::XStorageMap::const_iterator end)
	: _current(begin), _end(end)
{
}

int XDataHolderUsingMapSchemaIterator::GetKey() const
{
	XASSERT(HasPairsLeft());
	return _current->first;
}

XTypeCode XDataHolderUsingMapSchemaIterator::GetTypeCode() const
{
	XASSERT(HasPairsLeft());
	// The type code comes from the any's stored type_info.
	return GetTypeNameEnumFromTypeInfo(_current->second);
}

bool XDataHolderUsingMapSchemaIterator::HasPairsLeft() const
{
	return _current != _end;
}

void XDataHolderUsingMapSchemaIterator::MoveToNextPair()
{
	XASSERT(HasPairsLeft());
	++_current;
}
