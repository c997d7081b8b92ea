/*
 * Backs the table with an ordered map of codes to texts plus one fallback text, filled by the
 * initialiser at construction.
 */
#include "XStringMap.h"

#include "XProductInfo.h"

XStringMap::XStringMap(Initialiser initialiser)
{
	initialiser(*this);
}

void XStringMap::SetDefaultString(std::string const& text)
{
	_default = text;
}

void XStringMap::Add(int code, std::string const& text)
{
	_map.insert(std::make_pair(code, GetSubstitutedString(text)));
}

std::string const& XStringMap::GetString(int code) const
{
	std::map<int, std::string>::const_iterator found = _map.find(code);
	// Unknown codes get a reference to the stored default text.
	return found == _map.end() ? _default : found->second;
}

bool XStringMap::HasKey(int code) const
{
	return _map.find(code) != _map.end();
}
