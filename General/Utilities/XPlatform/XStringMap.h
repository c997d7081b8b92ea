#pragma once

#include <map>
#include <string>

// A table from integer codes to user texts with a default text for codes that
// have no entry of their own. Each exception class with codes keeps one, built
// on first use by running the class's initialiser over a new table.
class XStringMap
{
public:
	typedef void (*Initialiser)(XStringMap&);

	explicit XStringMap(Initialiser initialiser);

	// Stored as given: tokens such as PRODUCT_NAME stay in the default text.
	void SetDefaultString(std::string const& text);
	// Stored with the product's name and version substituted; a code that is
	// already present keeps its first text.
	void Add(int code, std::string const& text);
	std::string const& GetString(int code) const;
	bool HasKey(int code) const;

private:
	std::map<int, std::string> _map;
	std::string _default;
};
