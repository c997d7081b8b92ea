/*
 * Maps the C++ type of a value to its holder type code by searching a table of six entries that is
 * built once for the process.
 */
#include "XTypeNameMap.h"

#include "XDataHolderException.h"

XTypeNameMap::XTypeNameMap()
{
	_codes.push_back(std::make_pair(std::type_index(typeid(std::uint32_t)), kTypeCodeUInt32));
	_codes.push_back(std::make_pair(std::type_index(typeid(std::int32_t)), kTypeCodeSInt32));
	_codes.push_back(std::make_pair(std::type_index(typeid(double)), kTypeCodeDouble));
	_codes.push_back(std::make_pair(std::type_index(typeid(float)), kTypeCodeFloat));
	_codes.push_back(std::make_pair(std::type_index(typeid(std::string)), kTypeCodeString));
	_codes.push_back(std::make_pair(std::type_index(typeid(bool)), kTypeCodeBoolean));
}

XTypeNameMap const& XTypeNameMap::GetTypeNameMap()
{
	static XTypeNameMap const map;
	return map;
}

XTypeCode XTypeNameMap::GetTypeNameEnumTypeInfo(std::type_info const& type) const
{
	// A linear search in which the first matching type wins.
	for (std::pair<std::type_index, XTypeCode> const& entry : _codes)
	{
		if (entry.first == std::type_index(type))
			return entry.second;
	}
	// Reached only when no entry matches, so the type must be exactly one of the six; typeid drops
	// top-level const, so a const type still matches.
	XTHROW_WITH_FILE_AND_LINE(XDataHolderException(3));
}

XTypeCode XTypeNameMap::GetTypeNameEnumTypeInfo(boost::any const& value) const
{
	// An empty boost::any reports void as its type, so it raises code 3 too.
	return GetTypeNameEnumTypeInfo(value.type());
}

XTypeCode GetTypeNameEnumFromTypeInfo(std::type_info const& type)
{
	return XTypeNameMap::GetTypeNameMap().GetTypeNameEnumTypeInfo(type);
}

XTypeCode GetTypeNameEnumFromTypeInfo(boost::any const& value)
{
	return XTypeNameMap::GetTypeNameMap().GetTypeNameEnumTypeInfo(value);
}
