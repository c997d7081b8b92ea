#pragma once

#include <typeindex>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "XDataHolder.h"

// The type code of each of the six value types of a data holder.
class XTypeNameMap
{
public:
	XTypeNameMap();

	// The process-wide table, made on first use.
	static XTypeNameMap const& GetTypeNameMap();

	// Raises XDataHolderException code 3 for a type outside the six.
	XTypeCode GetTypeNameEnumTypeInfo(std::type_info const& type) const;
	XTypeCode GetTypeNameEnumTypeInfo(boost::any const& value) const;

private:
	std::vector<std::pair<std::type_index, XTypeCode>> _codes;
};

XTypeCode GetTypeNameEnumFromTypeInfo(std::type_info const& type);
XTypeCode GetTypeNameEnumFromTypeInfo(boost::any const& value);
