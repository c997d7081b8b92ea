/*
 * Covers the exception family: error texts, bug status from file and line, clones, the
 * most-recent-exception tracker, OS status tables and Boost assertions. It also covers
 * XExceptionHolder capture, rethrow and assignment, and the XStringMap and number and path
 * conversion helpers. ErrorTextOf runs a throwing callable and turns the caught XException into
 * its text and bug flag, so each test compares plain strings.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "MOSStatusException.h"
#include "ProductVersion.h"
#include "XException.h"
#include "XExceptionHolder.h"
#include "XStringConversions.h"
#include "XStringMap.h"

namespace
{
	// Only XException is caught; any other type propagates out of the test. If nothing is thrown,
	// a failure is recorded and an empty string returned.
	template <class F>
	std::string ErrorTextOf(F raise, bool* isBug = nullptr)
	{
		try
		{
			raise();
		}
		catch (XException const& e)
		{
			if (isBug)
				*isBug = e.IsABugIfItReachesTopLevelHandler();
			return e.GetErrorString();
		}
		ADD_FAILURE() << "nothing was thrown";
		return std::string();
	}
}

TEST(Exceptions, FailedAssertionNamesFileWithoutFoldersAndLine)
{
	bool isBug = false;
	int line = 0;
	std::string text = ErrorTextOf(
		[&] {
			// clang-format off
			line = __LINE__; XASSERT(1 + 1 == 3);
			// clang-format on
		},
		&isBug);
	EXPECT_EQ("An assertion failed. File: ExceptionTests.cpp Line: " + std::to_string(line), text);
	EXPECT_TRUE(isBug);
}

TEST(Exceptions, FileAndLineDecideWhetherAnExceptionIsABug)
{
	bool isBug = true;
	EXPECT_EQ("disk full", ErrorTextOf([] { throw XExceptionWithString("disk full"); }, &isBug));
	EXPECT_FALSE(isBug);

	// XTHROW_WITH_FILE_AND_LINE appends " File: <name> Line: <n>" to the text, and that alone
	// makes the same exception a bug.
	std::string withLine = ErrorTextOf([] { XTHROW_WITH_FILE_AND_LINE(XExceptionWithString("disk full")); }, &isBug);
	EXPECT_EQ(0u, withLine.find("disk full File: ExceptionTests.cpp Line: "));
	EXPECT_TRUE(isBug);

	EXPECT_EQ("OSErr:-39", ErrorTextOf([] { throw XOSErrException(-39); }));
}

TEST(Exceptions, ClonesKeepTextAndBugStatus)
{
	XIOException io("cannot read");
	io.SetFileAndLine(" File: a.cpp Line: 3");
	// Setting file and line made io a bug, and the clone keeps that and the text, but it is an
	// XExceptionWithString, not an XIOException.
	boost::shared_ptr<XException> clone = io.GetClone();
	EXPECT_EQ(io.GetErrorString(), clone->GetErrorString());
	EXPECT_TRUE(clone->IsABugIfItReachesTopLevelHandler());
	EXPECT_NE(nullptr, dynamic_cast<XExceptionWithString*>(clone.get()));
	EXPECT_EQ(nullptr, dynamic_cast<XIOException*>(clone.get()));
}

// Holds only the latest one created: when the inner exception is destroyed the tracker becomes
// null, not the still-living outer one.
TEST(Exceptions, MostRecentlyCreatedExceptionFollowsLifetimes)
{
	EXPECT_EQ(nullptr, XException::GetMostRecentlyCreatedException());
	{
		XAssertionFailedException first;
		EXPECT_EQ(&first, XException::GetMostRecentlyCreatedException());
		{
			XOSErrException second(1);
			EXPECT_EQ(&second, XException::GetMostRecentlyCreatedException());
		}
		EXPECT_EQ(nullptr, XException::GetMostRecentlyCreatedException());
	}
}

TEST(Exceptions, StatusExceptionsUseTheirTableAndAreNotBugs)
{
	EXPECT_NO_THROW(MOSStatusException::ThrowIfOSStatusError(0));
	bool isBug = true;
	// A known status gives its table text followed by "\nError code" and the number; an unknown
	// one such as 42, or one too large for the table, gets the generic OS-call text.
	std::string text = ErrorTextOf([] { MOSStatusException::ThrowIfOSStatusError(-10960); }, &isBug);
	EXPECT_EQ("the window resource could not be found.  Please reinstall the software.\nError code -10960", text);
	EXPECT_FALSE(isBug);
	EXPECT_EQ("an error was generated during an OS call.\nError code 42", MOSStatusException(42).GetErrorString());
	// The table gives 141103 the same text as -10960.
	EXPECT_EQ(MOSStatusException::GetErrorStringFromMap(-10960), MOSStatusException::GetErrorStringFromMap(141103));
	EXPECT_EQ("an error was generated during an OS call.", MOSStatusException::GetErrorStringFromMap(1L << 40));
}

// The Boost assertion handler throws a boost::shared_ptr to an XException, not an XException
// itself, so it must be caught by that type.
TEST(Exceptions, BoostAssertionsArriveAsSharedExceptions)
{
	boost::shared_ptr<int> empty;
	try
	{
		(void)*empty;
		FAIL() << "dereferencing an empty pointer did not throw";
	}
	catch (boost::shared_ptr<XException> const& e)
	{
		EXPECT_TRUE(e->IsABugIfItReachesTopLevelHandler());
		EXPECT_EQ(0u, e->GetErrorString().find("Boost function "));
		EXPECT_NE(std::string::npos, e->GetErrorString().find("failed assertion, at line "));
		EXPECT_NE(std::string::npos, e->GetErrorString().find(", of file "));
	}
}

// An empty holder reports no text and no bug, rethrows nothing, and asserts when asked for its
// payload.
TEST(ExceptionHolder, EmptyHolderIsSilent)
{
	XExceptionHolder holder;
	EXPECT_FALSE(holder.HasException());
	EXPECT_EQ("", holder.GetErrorString());
	EXPECT_FALSE(holder.IsABugIfItReachesTopLevelHandler());
	EXPECT_NO_THROW(holder.RethrowIfHasException());
	EXPECT_THROW(holder.GetPayload(), XAssertionFailedException);
}

// The holder throws a copy of itself whose payload is a separate clone, so the caught payload
// lives at a different address.
TEST(ExceptionHolder, RethrowsItselfCarryingAClone)
{
	XExceptionHolder holder;
	holder.SetException(XOSErrException(-43));
	try
	{
		holder.RethrowIfHasException();
		FAIL();
	}
	catch (XExceptionHolder const& caught)
	{
		EXPECT_EQ("OSErr:-43", caught.GetPayload().GetErrorString());
		EXPECT_NE(&holder.GetPayload(), &caught.GetPayload());
	}
}

// Assigning an empty holder leaves the stored exception in place; assigning a full one, or
// copy-constructing, replaces or carries it.
TEST(ExceptionHolder, AssigningAnEmptyHolderKeepsTheTarget)
{
	XExceptionHolder target;
	target.SetException(XExceptionWithString("kept"));
	target = XExceptionHolder();
	EXPECT_EQ("kept", target.GetErrorString());

	XExceptionHolder source;
	source.SetException(XExceptionWithString("replaced"));
	target = source;
	EXPECT_EQ("replaced", target.GetErrorString());
	EXPECT_EQ("replaced", XExceptionHolder(source).GetErrorString());
}

namespace
{
	// Key 1 is added twice to show that the first text added is kept; entry 2 carries both
	// substitution tokens.
	void InitialiseTestTable(XStringMap& map)
	{
		map.SetDefaultString("default for PRODUCT_NAME");
		map.Add(1, "first");
		map.Add(1, "second");
		map.Add(2, "PRODUCT_NAME version PRODUCT_VERSION failed");
	}
}

TEST(StringMap, DefaultsFirstEntriesAndSubstitution)
{
	XStringMap map(&InitialiseTestTable);
	EXPECT_EQ("first", map.GetString(1));
	// Entries get their tokens replaced, but the default string comes back untouched, tokens and
	// all.
	EXPECT_EQ("Testfilter V2 version " WENDALE_PRODUCT_VERSION " failed", map.GetString(2));
	EXPECT_EQ("default for PRODUCT_NAME", map.GetString(3));
	EXPECT_TRUE(map.HasKey(2));
	EXPECT_FALSE(map.HasKey(3));
}

TEST(StringConversions, NumbersAndPaths)
{
	// Fixed precision gives floats one decimal and keeps the sign of a value that rounds to zero;
	// integers get no decimals.
	EXPECT_EQ("2.0", MakeFixedPrecisionStringFrom(2.0f));
	EXPECT_EQ("-0.0", MakeFixedPrecisionStringFrom(-0.04f));
	EXPECT_EQ("7", MakeFixedPrecisionStringFrom(7));
	EXPECT_EQ("-12", MakeUnlimitedPrecisionStringFrom(-12L));
	// Unlimited precision still stops at six significant digits for 1/3.
	EXPECT_EQ("0.333333", MakeUnlimitedPrecisionStringFrom(1.0f / 3.0f));

	// StripFilePath keeps what follows the last '/', which is empty for a trailing slash;
	// StripFileName keeps what precedes it, which is empty when there is none.
	EXPECT_EQ("c.cpp", StripFilePath("/a/b/c.cpp"));
	EXPECT_EQ("c.cpp", StripFilePath("c.cpp"));
	EXPECT_EQ("", StripFilePath("/a/b/"));
	EXPECT_EQ("/a/b", StripFileName("/a/b/c.cpp"));
	EXPECT_EQ("", StripFileName("c.cpp"));
}
