#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

// One open settings file: lines of a decimal key, ":" and the value's text.
//
// A handle for writing writes to a new file beside the target, which replaces
// the target only when CommitChanges succeeds: a failed or abandoned write
// leaves the previous file as it was.
class XFileHandle
{
public:
	// Writing requires truncate to be true (a failed assertion otherwise). A
	// failed open is not reported here: handleIsValid tells.
	XFileHandle(std::string const& path, bool forWrite, bool truncate);
	// Closes the file; an uncommitted write is discarded.
	~XFileHandle();
	XFileHandle(XFileHandle const&) = delete;
	XFileHandle& operator=(XFileHandle const&) = delete;

	bool handleIsValid() const;
	void FlushChanges();
	// Puts the written lines in place of the target; true when every line was
	// written and the target replaced.
	bool CommitChanges();

	// Writes "key:value" and a line feed. Numbers use a full stop as decimal
	// point and six significant digits; a boolean is 1 or 0; a line feed or
	// carriage return inside a string becomes a blank.
	template <class T>
	void WriteIndexAndValue(int key, T const& value);
	// Reads the next line as a key and a value of the type; raises
	// XFileIOException code 1 for a line that cannot be read that way.
	template <class T>
	std::pair<int, T> ReadIndexAndValue() const;

	// The next line, without its line feed and a carriage return before it
	// (the first line without a UTF-8 byte-order mark before it); false when
	// the file has ended.
	bool ReadLine(std::string& line) const;
	// Splits at the first colon; false unless the text before it (blanks
	// around it allowed) is a decimal integer.
	static bool SplitLine(std::string const& line, int& key, std::string& valueText);
	// Reads a value text: numbers must be whole (blanks around them allowed),
	// finite and within their type's range, a boolean 0 or 1; a string is
	// taken as it is. False when the text is not such a value.
	static bool ParseValue(std::string const& text, std::uint32_t& value);
	static bool ParseValue(std::string const& text, std::int32_t& value);
	static bool ParseValue(std::string const& text, double& value);
	static bool ParseValue(std::string const& text, float& value);
	static bool ParseValue(std::string const& text, std::string& value);
	static bool ParseValue(std::string const& text, bool& value);

private:
	void Discard();

	bool _forWrite;
	boost::shared_ptr<std::fstream> _stream;
	std::string _path;
	std::string _temporaryPath;
};
