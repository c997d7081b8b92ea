#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

// The root of every error the system raises. Exceptions are thrown by value and
// cloned into shared pointers wherever they must outlive the throw.
class XException
{
public:
	XException();
	XException(XException const& other);
	XException& operator=(XException const&) = default;
	virtual ~XException();

	virtual std::string GetErrorString() const = 0;
	// Whether the top-level handler should offer the error report.
	virtual bool IsABugIfItReachesTopLevelHandler() const;
	virtual boost::shared_ptr<XException> GetClone() const = 0;

	// The most recently constructed exception of this thread that still exists;
	// null when there is none.
	static XException const* GetMostRecentlyCreatedException();

private:
	static thread_local XException const* _mostRectentException;
};

template <class T>
boost::shared_ptr<T> GetSharedClone(T const& object)
{
	return boost::shared_ptr<T>(new T(object));
}

// An exception that can carry the source file and line it was raised at; it
// counts as a bug exactly when it carries them.
class XExceptionWithFileAndLine : public XException
{
public:
	std::string GetErrorString() const override;
	bool IsABugIfItReachesTopLevelHandler() const override;
	// The class's own text, without the file-and-line text.
	virtual std::string GetErrorStringSelf() const = 0;

	void SetFileAndLine(std::string const& fileAndLine);

private:
	std::string _fileAndLine;
};

class XAssertionFailedException : public XExceptionWithFileAndLine
{
public:
	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;
};

class XOSErrException : public XExceptionWithFileAndLine
{
public:
	explicit XOSErrException(short code);
	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;
	short GetCode() const { return _code; }

private:
	short _code;
};

class XExceptionWithString : public XExceptionWithFileAndLine
{
public:
	explicit XExceptionWithString(std::string const& message);
	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;

private:
	std::string _message;
};

// Its clone is a plain XExceptionWithString with the same texts.
class XIOException : public XExceptionWithString
{
public:
	explicit XIOException(std::string const& message);
};

// Boost's own failed assertions (an empty shared pointer dereferenced, ...).
// Always a bug.
class XBoostAssertionException : public XException
{
public:
	XBoostAssertionException(char const* expression, char const* function, char const* file, long line);
	std::string GetErrorString() const override;
	bool IsABugIfItReachesTopLevelHandler() const override;
	boost::shared_ptr<XException> GetClone() const override;

	static boost::shared_ptr<XException> Manufacture(char const* expression, char const* function, char const* file,
													 long line);

private:
	std::string _message;
};

// " File: <file name without folders> Line: <line>".
std::string MakeFileAndLineText(char const* file, long line);

// Copies the exception, attaches the file-and-line text and throws the copy.
template <class T>
[[noreturn]] void AttachFileAndLineToExceptionAndThrow(T const& exception, std::string const& fileAndLine)
{
	T copy(exception);
	copy.SetFileAndLine(fileAndLine);
	throw copy;
}

// A failed precondition: tells the debugger hook, then throws an
// XAssertionFailedException carrying the file and line.
[[noreturn]] void XFailAssertion(char const* file, long line);

#define XASSERT(condition) ((condition) ? static_cast<void>(0) : XFailAssertion(__FILE__, __LINE__))

// Throws a copy of an XExceptionWithFileAndLine-derived object with the file
// and line of the throw site attached, so that it counts as a bug.
#define XTHROW_WITH_FILE_AND_LINE(exception)                                                                           \
	AttachFileAndLineToExceptionAndThrow((exception), MakeFileAndLineText(__FILE__, __LINE__))

// Bounds checks on hot paths: compiled into debug and sanitizer builds only.
#if !defined(NDEBUG) || defined(WENDALE_CHECKED_BUILD)
#define XDEBUG_ASSERT(condition) XASSERT(condition)
#else
#define XDEBUG_ASSERT(condition) static_cast<void>(0)
#endif
