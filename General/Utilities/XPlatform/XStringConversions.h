#pragma once

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

// Number-to-text formatting used by the error texts and the dialogs' edit boxes.

// Both forms write in the C locale, whatever the process locale: a point
// before the decimals and no grouping.

// Default stream formatting: plain decimal integers, floats with six
// significant digits.
template <class T>
std::string MakeUnlimitedPrecisionStringFrom(T const& value)
{
	std::ostringstream stream;
	stream.imbue(std::locale::classic());
	stream << value;
	return stream.str();
}

// Fixed notation with one digit after the point for floats; integers come out
// as plain decimals.
template <class T>
std::string MakeFixedPrecisionStringFrom(T const& value)
{
	std::ostringstream stream;
	stream.imbue(std::locale::classic());
	stream << std::fixed << std::setprecision(1) << value;
	return stream.str();
}

// The text after the last "/" (the whole text when there is none).
std::string StripFilePath(std::string const& path);
// The text before the last "/" (empty when there is none).
std::string StripFileName(std::string const& path);
