/*
 * Implements the exception hierarchy's behaviour: a thread-local record of the most recently
 * constructed exception, messages built from a subclass's own text plus an optional file-and-line
 * suffix, clones shared through GetSharedClone, and the assertion path. XFailAssertion signals the
 * debugger, then attaches MakeFileAndLineText and throws an XAssertionFailedException; Boost
 * assertions build an XBoostAssertionException through Manufacture.
 */
#include "XException.h"

#include "DebugStr.h"
#include "XStringConversions.h"

thread_local XException const* XException::_mostRectentException = nullptr;

XException::XException()
{
	_mostRectentException = this;
}

XException::XException(XException const&)
{
	// A copy counts as newly created and becomes the most recent too.
	_mostRectentException = this;
}

XException::~XException()
{
	// Cleared only if still pointing here, so destroying an older exception keeps a newer one
	// recorded.
	if (_mostRectentException == this)
		_mostRectentException = nullptr;
}

bool XException::IsABugIfItReachesTopLevelHandler() const
{
	return false;
}

XException const* XException::GetMostRecentlyCreatedException()
{
	return _mostRectentException;
}

std::string XExceptionWithFileAndLine::GetErrorString() const
{
	return GetErrorStringSelf() + _fileAndLine;
}

bool XExceptionWithFileAndLine::IsABugIfItReachesTopLevelHandler() const
{
	// An exception with file and line attached, as XFailAssertion attaches them, counts as a bug.
	return !_fileAndLine.empty();
}

void XExceptionWithFileAndLine::SetFileAndLine(std::string const& fileAndLine)
{
	_fileAndLine = fileAndLine;
}

std::string XAssertionFailedException::GetErrorStringSelf() const
{
	return "An assertion failed.";
}

boost::shared_ptr<XException> XAssertionFailedException::GetClone() const
{
	return GetSharedClone(*this);
}

XOSErrException::XOSErrException(short code) : _code(code)
{
}

std::string XOSErrException::GetErrorStringSelf() const
{
	// Code -43 reads "OSErr:-43".
	return "OSErr:" + MakeUnlimitedPrecisionStringFrom(_code);
}

boost::shared_ptr<XException> XOSErrException::GetClone() const
{
	return GetSharedClone(*this);
}

XExceptionWithString::XExceptionWithString(std::string const& message) : _message(message)
{
}

std::string XExceptionWithString::GetErrorStringSelf() const
{
	return _message;
}

boost::shared_ptr<XException> XExceptionWithString::GetClone() const
{
	return GetSharedClone(static_cast<XExceptionWithString const&>(*this));
}

XIOException::XIOException(std::string const& message) : XExceptionWithString(message)
{
}

XBoostAssertionException::XBoostAssertionException(char const*, char const* function, char const* file, long line)
	: _message(std::string("Boost function ") + (function ? function : "") + "failed assertion, at line " +
			   MakeUnlimitedPrecisionStringFrom(line) + ", of file " + (file ? file : ""))
{
}

std::string XBoostAssertionException::GetErrorString() const
{
	return _message;
}

bool XBoostAssertionException::IsABugIfItReachesTopLevelHandler() const
{
	return true;
}

boost::shared_ptr<XException> XBoostAssertionException::GetClone() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XException> XBoostAssertionException::Manufacture(char const* expression, char const* function,
																	char const* file, long line)
{
	return boost::shared_ptr<XException>(new XBoostAssertionException(expression, function, file, line));
}

std::string MakeFileAndLineText(char const* file, long line)
{
	// The leading space lets the suffix follow a message directly: " File: name Line: 12", with
	// the name as StripFilePath gives it.
	return " File: " + StripFilePath(file) + " Line: " + MakeUnlimitedPrecisionStringFrom(line);
}

void XFailAssertion(char const* file, long line)
{
	DebugStr("Assertion Failed!");
	AttachFileAndLineToExceptionAndThrow(XAssertionFailedException(), MakeFileAndLineText(file, line));
}
