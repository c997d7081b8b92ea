/*
 * Reads and writes settings files in which each line is key:value, for example 7:1, with numbers
 * formatted in the classic locale. Writing goes to a unique temporary file next to the target.
 * CommitChanges flushes, closes and syncs that file and then renames it over the target, while
 * Discard or the destructor remove an uncommitted temporary. Reading is strict: a missing line, a
 * bad key, or a value that is out of range or only partly used raises XFileIOException code 1.
 */
#include "XFileHandle.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <vector>

#include "FileSystemCalls.h"
#include "XException.h"
#include "XFileIOException.h"

namespace
{
	bool IsBlank(char c)
	{
		// Only spaces and tabs count as blanks. A stray '\r' was already cut off by ReadLine.
		return c == ' ' || c == '\t';
	}

	std::string TrimBlanks(std::string const& text)
	{
		std::string::size_type first = 0;
		std::string::size_type last = text.size();
		while (first < last && IsBlank(text[first]))
			++first;
		while (last > first && IsBlank(text[last - 1]))
			--last;
		return text.substr(first, last - first);
	}

	// A whole decimal integer within [minimum, maximum].
	bool ParseInteger(std::string const& text, long minimum, long maximum, long& value)
	{
		std::string const number = TrimBlanks(text);
		if (number.empty())
			return false;
		char* end = nullptr;
		errno = 0;
		// strtol sets errno on overflow, and end shows how far it parsed.
		long const parsed = std::strtol(number.c_str(), &end, 10);
		// The whole trimmed text must be consumed. " 42 " parses as 42, while "4 2" and "12x" are
		// rejected.
		if (errno != 0 || end != number.c_str() + number.size() || parsed < minimum || parsed > maximum)
			return false;
		value = parsed;
		return true;
	}

	// A whole, finite decimal number within [-limit, limit].
	bool ParseReal(std::string const& text, double limit, double& value)
	{
		std::string const number = TrimBlanks(text);
		if (number.empty())
			return false;
		char* end = nullptr;
		double const parsed = PlatformFiles::ParseDoubleInCLocale(number.c_str(), &end);
		// The text must be consumed entirely, and infinities and NaN are rejected. For a float,
		// "1e39" is above FLT_MAX and is refused instead of becoming infinity when cast.
		if (end != number.c_str() + number.size() || !std::isfinite(parsed) || std::fabs(parsed) > limit)
			return false;
		value = parsed;
		return true;
	}

	std::string WithoutLineBreaks(std::string text)
	{
		for (char& c : text)
		{
			// A line break inside a string would split the record across lines, so "a\nb" is
			// written as "a b".
			if (c == '\n' || c == '\r')
				c = ' ';
		}
		return text;
	}

	void WriteValue(std::ostream& stream, std::uint32_t value)
	{
		stream << value;
	}
	void WriteValue(std::ostream& stream, std::int32_t value)
	{
		stream << value;
	}
	void WriteValue(std::ostream& stream, double value)
	{
		// The stream's default precision of six significant digits applies, so 0.1234567 is saved
		// as 0.123457.
		stream << value;
	}
	void WriteValue(std::ostream& stream, float value)
	{
		stream << value;
	}
	void WriteValue(std::ostream& stream, bool value)
	{
		// Booleans are written as the digits that ParseValue for bool accepts.
		stream << (value ? 1 : 0);
	}
	void WriteValue(std::ostream& stream, std::string const& value)
	{
		stream << WithoutLineBreaks(value);
	}
}

XFileHandle::XFileHandle(std::string const& path, bool forWrite, bool truncate)
	: _forWrite(forWrite), _stream(new std::fstream), _path(path)
{
	if (forWrite)
	{
		// Writing always replaces the whole file. If no temporary name could be made, the stream
		// stays closed, writes do nothing and CommitChanges returns false.
		XASSERT(truncate);
		_temporaryPath = PlatformFiles::MakeUniqueFileBeside(path);
		if (!_temporaryPath.empty())
			_stream->open(_temporaryPath.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
	}
	else
		_stream->open(path.c_str(), std::ios::in | std::ios::binary);
	// The classic locale keeps digit grouping out of numbers, so 1234567 is never written as
	// "1,234,567".
	_stream->imbue(std::locale::classic());
}

XFileHandle::~XFileHandle()
{
	// After a successful commit the temporary path is empty, so this removes nothing.
	if (_forWrite)
		Discard();
}

bool XFileHandle::handleIsValid() const
{
	return _stream && _stream->is_open();
}

void XFileHandle::FlushChanges()
{
	if (handleIsValid())
		_stream->flush();
}

bool XFileHandle::CommitChanges()
{
	XASSERT(_forWrite);
	if (!handleIsValid())
		return false;
	_stream->flush();
	// The write result is read before closing, because close can also set failbit.
	bool const written = !_stream->fail();
	_stream->close();
	// The file is synced before the rename so the target is replaced only by data already on disk.
	// Keeping the temporary file next to the target keeps the rename within one file system.
	if (!written || _stream->fail() || !PlatformFiles::SyncFileToDisk(_temporaryPath) ||
		std::rename(_temporaryPath.c_str(), _path.c_str()) != 0)
	{
		Discard();
		return false;
	}
	// Clearing the path stops the destructor's Discard from removing anything.
	_temporaryPath.clear();
	return true;
}

void XFileHandle::Discard()
{
	if (_stream->is_open())
		_stream->close();
	if (!_temporaryPath.empty())
		std::remove(_temporaryPath.c_str());
	_temporaryPath.clear();
}

template <class T>
void XFileHandle::WriteIndexAndValue(int key, T const& value)
{
	XASSERT(_forWrite);
	if (!handleIsValid())
		return;
	*_stream << key << ':';
	WriteValue(*_stream, value);
	*_stream << '\n';
}

template <class T>
std::pair<int, T> XFileHandle::ReadIndexAndValue() const
{
	XASSERT(!_forWrite);
	std::string line;
	std::string valueText;
	std::pair<int, T> keyAndValue(0, T());
	// End of file, a line without a key, and a malformed value all raise the same code 1.
	if (!ReadLine(line) || !SplitLine(line, keyAndValue.first, valueText) || !ParseValue(valueText, keyAndValue.second))
		XTHROW_WITH_FILE_AND_LINE(XFileIOException(1));
	return keyAndValue;
}

template void XFileHandle::WriteIndexAndValue<std::uint32_t>(int, std::uint32_t const&);
template void XFileHandle::WriteIndexAndValue<std::int32_t>(int, std::int32_t const&);
template void XFileHandle::WriteIndexAndValue<double>(int, double const&);
template void XFileHandle::WriteIndexAndValue<float>(int, float const&);
template void XFileHandle::WriteIndexAndValue<std::string>(int, std::string const&);
template void XFileHandle::WriteIndexAndValue<bool>(int, bool const&);
template std::pair<int, std::uint32_t> XFileHandle::ReadIndexAndValue<std::uint32_t>() const;
template std::pair<int, std::int32_t> XFileHandle::ReadIndexAndValue<std::int32_t>() const;
template std::pair<int, double> XFileHandle::ReadIndexAndValue<double>() const;
template std::pair<int, float> XFileHandle::ReadIndexAndValue<float>() const;
template std::pair<int, std::string> XFileHandle::ReadIndexAndValue<std::string>() const;
template std::pair<int, bool> XFileHandle::ReadIndexAndValue<bool>() const;

bool XFileHandle::ReadLine(std::string& line) const
{
	if (!handleIsValid())
		return false;
	// Only a read that starts at offset 0 can see a byte-order mark.
	bool const first = _stream->tellg() == std::streampos(0);
	if (!std::getline(*_stream, line))
		return false;
	// A file saved by an editor may begin with a UTF-8 byte-order mark.
	if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
		line.erase(0, 3);
	// This removes the '\r' of files saved with CRLF line ends.
	if (!line.empty() && line[line.size() - 1] == '\r')
		line.erase(line.size() - 1);
	return true;
}

bool XFileHandle::SplitLine(std::string const& line, int& key, std::string& valueText)
{
	// Only the first colon splits the line, so "3:a:b" gives key 3 and the text "a:b".
	std::string::size_type const colon = line.find(':');
	long parsedKey = 0;
	if (colon == std::string::npos || !ParseInteger(line.substr(0, colon), INT_MIN, INT_MAX, parsedKey))
		return false;
	key = static_cast<int>(parsedKey);
	valueText = line.substr(colon + 1);
	return true;
}

bool XFileHandle::ParseValue(std::string const& text, std::uint32_t& value)
{
	long parsed = 0;
	// The minimum of 0 rejects negative text instead of letting it wrap.
	if (!ParseInteger(text, 0, static_cast<long>(UINT32_MAX), parsed))
		return false;
	value = static_cast<std::uint32_t>(parsed);
	return true;
}

bool XFileHandle::ParseValue(std::string const& text, std::int32_t& value)
{
	long parsed = 0;
	if (!ParseInteger(text, INT32_MIN, INT32_MAX, parsed))
		return false;
	value = static_cast<std::int32_t>(parsed);
	return true;
}

bool XFileHandle::ParseValue(std::string const& text, double& value)
{
	return ParseReal(text, DBL_MAX, value);
}

bool XFileHandle::ParseValue(std::string const& text, float& value)
{
	double parsed = 0;
	if (!ParseReal(text, FLT_MAX, parsed))
		return false;
	value = static_cast<float>(parsed);
	return true;
}

bool XFileHandle::ParseValue(std::string const& text, std::string& value)
{
	// String values are kept exactly as read, with their blanks.
	value = text;
	return true;
}

bool XFileHandle::ParseValue(std::string const& text, bool& value)
{
	std::string const digit = TrimBlanks(text);
	// After trimming, only exactly "0" or "1" is accepted, so "true" and "01" fail.
	if (digit != "0" && digit != "1")
		return false;
	value = digit == "1";
	return true;
}
