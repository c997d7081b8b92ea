/*
 * Checks XPersistantDataReaderWriterUsingFile, which saves a holder as one key:value line per key,
 * in ascending key order, to a file named after the store inside the product or common settings
 * folder. Loading lays each readable line over a clone of the given defaults; unreadable lines,
 * foreign content and missing files fall back to the defaults without an error. The tests also
 * cover the per-type parsing rules, line reading in XFileHandle, a save cut short by a file size
 * limit, a blocked folder, a subclass overriding the schema form, and the error raised when no
 * preferences folder can be located.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "PreferencesFolderFixture.h"
#include "XDataHolder.h"
#include "XException.h"
#include "XFileHandle.h"
#include "XFileIOException.h"
#include "XPersistantDataReaderWriterUsingFile.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XPersistantDataReaderWriterUsingFile SettingsStore;

	// The defaults of a product's parameters: keys 0 to 5, one of each type.
	boost::shared_ptr<XDataHolder> MakeDefaults()
	{
		boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
		holder->SetFloat(0, 1.5f);
		holder->SetSInt32(1, -3);
		holder->SetUInt32(2, 7u);
		holder->SetDouble(3, 0.25);
		holder->SetBoolean(4, true);
		holder->SetString(5, "Maker");
		return holder;
	}

	// Only regular files count, so a count of 1 shows that a save left nothing beside the settings
	// file.
	int CountEntries(std::string const& folder)
	{
		int count = 0;
		for (auto const& entry : std::filesystem::directory_iterator(folder))
			count += entry.is_regular_file() ? 1 : 0;
		return count;
	}
}

class SettingsFile : public PreferencesFolderFixture
{
protected:
	std::string GetFile() const { return GetProductFolder() + "/Testfilter V2"; }

	// Members are built after the fixture base, so the store is made once the preferences folder
	// variable is already set.
	SettingsStore const _settings{"Testfilter V2", XPathRepresentation::kProductSettingsFolder};
};

TEST_F(SettingsFile, SavesOneLinePerKeyInAscendingOrderInTheProductFolder)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	holder->SetSInt32(4, 1);
	holder->SetFloat(0, 2.5f);
	holder->SetFloat(1, 0.000012f);
	EXPECT_FALSE(_settings.IsInStorage());
	ASSERT_TRUE(_settings.SaveToStorage(holder, true));
	// Floats are written with six significant digits, so 0.000012 becomes 1.2e-05.
	EXPECT_EQ("0:2.5\n1:1.2e-05\n4:1\n", ReadFile(GetFile()));
	EXPECT_TRUE(_settings.IsInStorage());
	EXPECT_TRUE(SettingsStore::IsInStorage("Testfilter V2", XPathRepresentation::kProductSettingsFolder));
	EXPECT_EQ(1, CountEntries(GetProductFolder()));
}

TEST_F(SettingsFile, ValuesAreWrittenInTheirTextForms)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	holder->SetFloat(0, 0.1f);
	holder->SetFloat(1, 1234567.0f);
	holder->SetDouble(2, 1000000.0);
	holder->SetBoolean(3, true);
	holder->SetBoolean(4, false);
	holder->SetUInt32(5, 4294967295u);
	holder->SetSInt32(6, -2147483647 - 1);
	holder->SetString(7, "a:b");
	holder->SetString(8, "");
	// Line breaks inside a string become spaces on saving: "two\nlines\r" is written as "two lines
	// ".
	holder->SetString(9, "two\nlines\r");
	holder->SetSInt32(-2, 0);
	ASSERT_TRUE(_settings.SaveToStorage(holder, true));
	// Key -2 is written first; 1234567 is rounded to six digits as 1.23457e+06, and booleans are
	// written as 1 and 0.
	EXPECT_EQ("-2:0\n0:0.1\n1:1.23457e+06\n2:1e+06\n3:1\n4:0\n5:4294967295\n6:-2147483648\n7:a:b\n8:\n"
			  "9:two lines \n",
			  ReadFile(GetFile()));
}

TEST_F(SettingsFile, ReadsBackWhatItSaved)
{
	boost::shared_ptr<XDataHolder> const saved = MakeDefaults();
	saved->SetString(5, "Maker: Model  ");
	// One third is saved as 0.333333, so it loads back as 0.333333f rather than the exact
	// quotient.
	saved->SetFloat(0, 1.0f / 3.0f);
	ASSERT_TRUE(_settings.SaveToStorage(saved, true));
	boost::shared_ptr<XDataHolder> const loaded = _settings.LoadFromStorage(MakeDefaults());
	ASSERT_TRUE(loaded);
	EXPECT_EQ(0.333333f, loaded->GetFloat(0));
	EXPECT_EQ(-3, loaded->GetSInt32(1));
	EXPECT_EQ(7u, loaded->GetUInt32(2));
	EXPECT_EQ(0.25, loaded->GetDouble(3));
	EXPECT_TRUE(loaded->GetBoolean(4));
	// Only the first colon separates key from value, and a string's trailing blanks are kept.
	EXPECT_EQ("Maker: Model  ", loaded->GetString(5));
}

TEST_F(SettingsFile, WithoutAFileNothingIsLoadedAndNoFolderIsMade)
{
	EXPECT_FALSE(_settings.LoadFromStorage(MakeDefaults()));
	EXPECT_FALSE(_settings.LoadFromStorage(MakeDefaults()->GetSchema()));
	// A load without a file must not create any folder.
	EXPECT_FALSE(Exists(GetPreferences()));
}

TEST_F(SettingsFile, UnreadableLinesFallBackToTheDefaultsWithoutAnError)
{
	std::filesystem::create_directories(GetProductFolder());
	// Key 0 unreadable for a float, key 1 missing, key 2 out of range, key 3
	// readable with blanks and a carriage return, key 4 not a boolean, a line
	// without a colon, an unknown key and a key that is not a number.
	WriteFile(GetFile(), "0:fast\n2:-1\n3: 0.5 \r\n4:true\ngarbage\n99:1\nx:2\n5:Other\r\n");
	boost::shared_ptr<XDataHolder> const defaults = MakeDefaults();
	boost::shared_ptr<XDataHolder> const loaded = _settings.LoadFromStorage(defaults);
	ASSERT_TRUE(loaded);
	EXPECT_EQ(1.5f, loaded->GetFloat(0));
	EXPECT_EQ(-3, loaded->GetSInt32(1));
	EXPECT_EQ(7u, loaded->GetUInt32(2));
	EXPECT_EQ(0.5, loaded->GetDouble(3));
	EXPECT_TRUE(loaded->GetBoolean(4));
	EXPECT_EQ("Other", loaded->GetString(5));
	EXPECT_FALSE(loaded->HasKey(99));
	// The defaults holder itself is untouched; the load worked on a copy.
	EXPECT_EQ("Maker", defaults->GetString(5));

	// The schema form holds only what the file holds readably.
	boost::shared_ptr<XDataHolder> const stored = _settings.LoadFromStorage(defaults->GetSchema());
	// Key 0's unreadable text is left out of the schema form, while keys 3 and 5 are present.
	EXPECT_FALSE(stored->HasKey(0));
	EXPECT_TRUE(stored->HasKey(3));
	EXPECT_TRUE(stored->HasKey(5));

	// The next save rewrites the whole file.
	ASSERT_TRUE(_settings.SaveToStorage(loaded, true));
	// Garbage lines and the unknown key 99 are gone; every key of the loaded holder is written
	// again.
	EXPECT_EQ("0:1.5\n1:-3\n2:7\n3:0.5\n4:1\n5:Other\n", ReadFile(GetFile()));
}

TEST_F(SettingsFile, AByteOrderMarkBeforeTheFirstLineIsPassedOver)
{
	// As an editor saves the file; only at its very start is the mark passed over.
	std::filesystem::create_directories(GetProductFolder());
	// The literal is split so that the hex escape ends before the following 0, which would
	// otherwise be read as one more hex digit.
	WriteFile(GetFile(), "\xEF\xBB\xBF"
						 "0:2.5\r\n5:\xEF\xBB\xBFName\r\n");
	boost::shared_ptr<XDataHolder> const loaded = _settings.LoadFromStorage(MakeDefaults());
	ASSERT_TRUE(loaded);
	EXPECT_EQ(2.5f, loaded->GetFloat(0));
	// A mark inside a value is kept as part of the string.
	EXPECT_EQ("\xEF\xBB\xBFName", loaded->GetString(5));
}

TEST_F(SettingsFile, EmptyTruncatedAndForeignFilesLoadAsTheDefaults)
{
	std::filesystem::create_directories(GetProductFolder());
	// The length is given so that the embedded zero bytes stay in the string instead of ending it.
	std::string const binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe:\x01", 20);
	for (std::string const& content : {std::string(), std::string("0:2"), std::string("3:0.7"), binary,
									   std::string(100000, 'x') + ":" + std::string(100000, '9')})
	{
		WriteFile(GetFile(), content);
		boost::shared_ptr<XDataHolder> const loaded = _settings.LoadFromStorage(MakeDefaults());
		ASSERT_TRUE(loaded);
		// Only the two short files with readable lines change a value; a last line without a
		// newline is still read, giving 2.0 and 0.7.
		EXPECT_EQ(content == "0:2" ? 2.0f : 1.5f, loaded->GetFloat(0));
		EXPECT_EQ(content == "3:0.7" ? 0.7 : 0.25, loaded->GetDouble(3));
		EXPECT_EQ("Maker", loaded->GetString(5));
	}
}

TEST_F(SettingsFile, ValueTextsMustBeWholeValuesOfTheirType)
{
	struct Case
	{
		XTypeCode code;
		char const* text;
		bool readable;
	};
	Case const cases[] = {
		{kTypeCodeSInt32, " 7 ", true},
		{kTypeCodeSInt32, "7x", false},
		{kTypeCodeSInt32, "", false},
		{kTypeCodeSInt32, "-2147483648", true},
		{kTypeCodeSInt32, "2147483648", false},
		{kTypeCodeSInt32, "0x10", false},
		{kTypeCodeUInt32, "4294967295", true},
		{kTypeCodeUInt32, "4294967296", false},
		{kTypeCodeUInt32, "-1", false},
		{kTypeCodeFloat, "0.5", true},
		{kTypeCodeFloat, "1e39", false},
		{kTypeCodeFloat, "nan", false},
		{kTypeCodeFloat, "1,5", false},
		{kTypeCodeDouble, "1e300", true},
		{kTypeCodeDouble, "inf", false},
		{kTypeCodeDouble, "1e400", false},
		{kTypeCodeBoolean, "1", true},
		{kTypeCodeBoolean, "0", true},
		{kTypeCodeBoolean, "2", false},
		{kTypeCodeBoolean, "true", false},
		{kTypeCodeString, "", true},
		{kTypeCodeString, " a:b ", true},
	};
	for (Case const& each : cases)
	{
		boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
		// The call reports whether the text was readable and sets key 1 only then, so both checks
		// agree for each case.
		EXPECT_EQ(each.readable, _settings.SetInHolderFromFileSystemBasedOnTypeEnum(each.code, 1, *holder, each.text))
			<< each.code << " '" << each.text << "'";
		EXPECT_EQ(each.readable, holder->HasKey(1));
	}
}

TEST_F(SettingsFile, ReadingLinesOneByOneRaisesTheCorruptedSettingsError)
{
	std::filesystem::create_directories(GetProductFolder());
	WriteFile(GetFile(), "3:a:b\nno colon\n");
	XFileHandle const handle(GetFile(), false, false);
	// The line is split at its first colon, leaving "a:b" as the value.
	EXPECT_EQ(std::make_pair(3, std::string("a:b")), handle.ReadIndexAndValue<std::string>());
	try
	{
		// A line without a colon raises code 1, whose text begins with the corrupted settings
		// message.
		handle.ReadIndexAndValue<std::string>();
		ADD_FAILURE() << "no error raised";
	}
	catch (XFileIOException const& error)
	{
		EXPECT_EQ(1u, error.GetCode());
		EXPECT_EQ(0u, error.GetErrorString().find("stored settings were found to be corrupted. "));
	}
	EXPECT_EQ("there was a file I/O error", XFileIOException(2).GetErrorStringSelf());
	EXPECT_THROW(XFileHandle(GetFile(), true, false), XAssertionFailedException);
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileIntact)
{
	ASSERT_TRUE(_settings.SaveToStorage(MakeDefaults(), true));
	std::string const before = ReadFile(GetFile());

	// Files may grow to 64 bytes only; the longer content cannot be written.
	signal(SIGXFSZ, SIG_IGN);
	struct rlimit previous;
	getrlimit(RLIMIT_FSIZE, &previous);
	struct rlimit limited = previous;
	limited.rlim_cur = 64;
	// The saved defaults take 34 bytes and fit under 64; a 200 byte string cannot.
	setrlimit(RLIMIT_FSIZE, &limited);
	boost::shared_ptr<XDataHolder> const longer = MakeDefaults();
	longer->SetString(5, std::string(200, 'm'));
	bool const saved = _settings.SaveToStorage(longer, true);
	// The limit is restored before any assertion, so a failed check cannot leave it in place.
	setrlimit(RLIMIT_FSIZE, &previous);

	EXPECT_FALSE(saved);
	EXPECT_EQ(before, ReadFile(GetFile()));
	// The failed save left no extra file beside the old one.
	EXPECT_EQ(1, CountEntries(GetProductFolder()));
}

TEST_F(SettingsFile, ASaveWhereNoFolderCanBeMadeFails)
{
	std::filesystem::create_directories(GetPreferences());
	// A file stands where the maker's folder belongs.
	WriteFile(GetPreferences() + "/Wendale V2", "");
	EXPECT_FALSE(_settings.SaveToStorage(MakeDefaults(), true));
	EXPECT_FALSE(_settings.LoadFromStorage(MakeDefaults()));
}

TEST_F(SettingsFile, TheCommonFolderIsSharedByName)
{
	SettingsStore const lastCamera("LastCamera V2", XPathRepresentation::kCommonSettingsFolder);
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	holder->SetString(0, "Maker");
	holder->SetString(1, "Model");
	ASSERT_TRUE(lastCamera.SaveToStorage(holder, true));
	EXPECT_EQ("0:Maker\n1:Model\n", ReadFile(GetPreferences() + "/Wendale V2/Common/LastCamera V2"));
	EXPECT_EQ(XPathRepresentation::kCommonSettingsFolder, lastCamera.GetBaseLocation());
}

namespace
{
	// A storage that adds values of its own to the schema form, as the host
	// layer's storage adds the scripting descriptor's.
	class StorageWithExtraValues : public XPersistantDataReaderWriterUsingFile
	{
	public:
		StorageWithExtraValues()
			: XPersistantDataReaderWriterUsingFile("Testfilter V2", XPathRepresentation::kProductSettingsFolder)
		{
		}

		using XPersistantDataReaderWriterUsingFile::LoadFromStorage;
		boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolderSchema>) const override
		{
			boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
			holder->SetFloat(0, 0.0f);
			return holder;
		}
	};
}

TEST_F(SettingsFile, TheHolderFormLayersOnlyTheFilesOwnValues)
{
	boost::shared_ptr<XDataHolder> const saved = ManufacturerDefaultDataHolder();
	saved->SetSInt32(1, 9);
	ASSERT_TRUE(_settings.SaveToStorage(saved, true));
	// Key 0 stays at the default 1.5 rather than the override's 0.0, so the holder form lays only
	// the file's own values over the defaults.
	boost::shared_ptr<XDataHolder> const loaded = StorageWithExtraValues().LoadFromStorage(MakeDefaults());
	ASSERT_TRUE(loaded);
	EXPECT_EQ(1.5f, loaded->GetFloat(0));
	EXPECT_EQ(9, loaded->GetSInt32(1));
}

// Without a home folder and without a password entry there is no preferences
// folder: the error reaches the caller instead of passing for a missing file.
TEST(SettingsFileWithoutPreferences, TheLocationErrorReachesTheCaller)
{
	// Switching to another user id needs root, so other runs skip the test.
	if (geteuid() != 0)
		GTEST_SKIP() << "needs to take on a user id without a password entry";
	// The block runs in a child process, and its exit code is the number of calls that did not
	// raise the location error; 0 means all four did.
	EXPECT_EXIT(
		{
			unsetenv(kPreferencesFolderVariable);
			unsetenv("XDG_CONFIG_HOME");
			unsetenv("HOME");
			// A user id that no password entry names.
			if (seteuid(54321) != 0)
				_exit(2);
			SettingsStore const settings("Testfilter V2", XPathRepresentation::kProductSettingsFolder);
			int failures = 0;
			auto const expectLocationError = [&failures](auto call) {
				try
				{
					call();
					// Reaching this line means the call raised nothing, which counts as a failure.
					++failures;
				}
				catch (XIOException const& error)
				{
					failures += error.GetErrorString() == "Could not locate preferences directory." ? 0 : 1;
				}
			};
			expectLocationError([&] { settings.IsInStorage(); });
			expectLocationError(
				[&] { SettingsStore::IsInStorage("Testfilter V2", XPathRepresentation::kProductSettingsFolder); });
			expectLocationError([&] { settings.LoadFromStorage(MakeDefaults()); });
			expectLocationError([&] { settings.SaveToStorage(MakeDefaults(), true); });
			_exit(failures);
		},
		::testing::ExitedWithCode(0), "");
}
