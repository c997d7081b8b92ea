// The camera list file: what a list holds, what is passed over, which of the
// two lists is read, and numbers under a comma-decimal locale.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <random>

#include <sys/stat.h>

#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "WindowingCore.h"
#include "XKnownCameraCollection.h"
#include "XPixelSizeAndFStopFromEXIF.h"

using namespace Wendale::TestSupport;

namespace
{
	// Names in the order the collection lists them, dummy entry first.
	typedef std::vector<std::string> Names;

	// Fixture that writes list files into a temporary folder it owns and reads them into a
	// collection.
	class CameraList : public ::testing::Test
	{
	protected:
		boost::shared_ptr<std::string> Write(std::string const& name, std::string const& content)
		{
			// The collection takes shared pointers to paths; an empty pointer stands for no list
			// at all (see Read with no arguments below).
			boost::shared_ptr<std::string> const path(new std::string(_folder.GetPath() + "/" + name));
			// Written byte for byte; the unnamed stream is flushed and closed at the end of this
			// statement, before the path is returned.
			std::ofstream(*path, std::ios::binary) << content;
			return path;
		}

		static XKnownCameraCollection Read(boost::shared_ptr<std::string> const& first,
										   boost::shared_ptr<std::string> const& second = {})
		{
			// The first path is the user's own list and the second the shipped one, read when the
			// first gives no maker.
			return XKnownCameraCollection(first, second);
		}

	private:
		ScopedTemporaryFolder _folder;
	};

	// Only Z1, both Shared, Blanks and Z2 are expected to be kept; the other records lack a model,
	// a maker or a width the reader accepts, or have a bad height.
	char const* const kList = R"(<?xml version="1.0" encoding="UTF-8" ?>
<!-- comments before and between the records are not records -->
<manufacturer>
  <name>Zeta</name>
  <camera><model>Z1</model><width>6.4e-6</width></camera>
  <camera><model>Shared</model><width>5e-6</width><height>6e-6</height></camera>
</manufacturer>
<!-- manufacturer -->
<manufacturer>
  <name>Alpha</name>
  <camera><model>Shared</model><width>8e-6</width></camera>
  <camera><model>Comma</model><width>6,4e-6</width></camera>
  <camera><model>Text</model><width>small</width></camera>
  <camera><model>Metre</model><width>1</width></camera>
  <camera><model>NaN</model><width>nan</width></camera>
  <camera><model></model><width>5e-6</width></camera>
  <camera><model>NoWidth</model></camera>
  <camera><model>BadHeight</model><width>5e-6</width><height>x</height></camera>
  <!-- a comment among the cameras -->
  <camera><model>Blanks</model><width>  4e-6 </width></camera>
</manufacturer>
<manufacturer><camera><model>Nameless</model><width>5e-6</width></camera></manufacturer>
<manufacturer>
  <name>Zeta</name>
  <camera><model>Z2</model><width>3e-6</width></camera>
</manufacturer>
)";
}

TEST_F(CameraList, MakersAndModelsFollowTheDummiesAndIncompleteRecordsArePassedOver)
{
	XKnownCameraCollection const list = Read(Write("cameradetails.xml", kList));
	ASSERT_TRUE(list.KnownCameraListWasLoadedSuccessfully());
	// Makers are listed sorted after the dummy entry: Zeta comes first in the file but after Alpha
	// here.
	EXPECT_EQ((Names{" Manufacturer...", "Alpha", "Zeta"}), *list.GetManufacturerList());
	// Zeta's two records merge, and models stay in file order rather than being sorted.
	EXPECT_EQ((Names{" Model...", "Z1", "Shared", "Z2"}), *list.GetModelList("Zeta"));
	EXPECT_EQ((Names{" Model...", "Shared", "Blanks"}), *list.GetModelList("Alpha"));
	// The dummy maker holds only the dummy model.
	EXPECT_EQ((Names{" Model..."}), *list.GetModelList(" Manufacturer..."));

	struct Case
	{
		char const* maker;
		char const* model;
		float width, height; // 0: not known
	};
	// A record without a height takes its width as the height, as Z1 shows; Shared under Alpha is
	// distinct from Shared under Zeta.
	Case const cases[] = {
		{"Zeta", "Z1", 6.4e-6f, 6.4e-6f},  {"Zeta", "Shared", 5e-6f, 6e-6f}, {"Alpha", "Shared", 8e-6f, 8e-6f},
		{"Alpha", "Blanks", 4e-6f, 4e-6f}, {"Zeta", "Z2", 3e-6f, 3e-6f},     {"Alpha", "Z1", 0, 0},
		{"Alpha", "Comma", 0, 0},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(std::string(c.maker) + "/" + c.model);
		boost::shared_ptr<XCameraModelDetails> const details = list.GetCameraDetailsThatMayNotExist(c.maker, c.model);
		// ModelExists must agree with whether details exist, except for the dummy pair checked
		// after the loop.
		EXPECT_EQ(c.width != 0, list.ModelExists(c.maker, c.model));
		if (c.width == 0)
		{
			EXPECT_FALSE(details);
			continue;
		}
		ASSERT_TRUE(details);
		EXPECT_EQ(c.width, details->GetPixelSize());
		EXPECT_EQ(c.height, details->GetPixelSizes()[1]);
		EXPECT_EQ(c.maker, details->GetManufacturer());
	}
	// The dummy model is listed but has no size.
	EXPECT_TRUE(list.ModelExists(" Manufacturer...", " Model..."));
	// The dummy pair exists as a model yet has no details.
	EXPECT_FALSE(list.GetCameraDetailsThatMayNotExist(" Manufacturer...", " Model..."));
}

TEST_F(CameraList, AListThatGivesNoMakerGivesWayToTheSecond)
{
	// A fallback list with one usable record, so a result of "Shipped" shows the first list was
	// passed over.
	boost::shared_ptr<std::string> const shipped =
		Write("shipped.xml", "<manufacturer><name>Shipped</name><camera><model>S</model><width>5e-6</width>"
							 "</camera></manufacturer>");
	struct Case
	{
		char const* what;
		char const* content; // null: no file
		char const* maker; // the maker read
	};
	// Every case but the last gives no maker from the user's list, whether through no file, bad
	// XML, no records or no record with a width.
	Case const cases[] = {
		{"no file", nullptr, "Shipped"},
		{"not well-formed", "<manufacturer><name>Own</name>", "Shipped"},
		{"the blank list", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", "Shipped"},
		{"no usable record", "<manufacturer><name>Own</name><camera><model>O</model></camera></manufacturer>",
		 "Shipped"},
		{"the user's own list",
		 "<manufacturer><name>Own</name><camera><model>O</model><width>5e-6</width></camera>"
		 "</manufacturer>",
		 "Own"},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		boost::shared_ptr<std::string> const own =
			c.content != nullptr ? Write("own.xml", c.content)
								 : boost::shared_ptr<std::string>(new std::string("/nonexistent"));
		XKnownCameraCollection const list = Read(own, shipped);
		// Still a successful load, because the shipped list is read in its place.
		EXPECT_TRUE(list.KnownCameraListWasLoadedSuccessfully());
		EXPECT_EQ((Names{" Manufacturer...", c.maker}), *list.GetManufacturerList());
	}

	// With no path at all nothing is loaded and only the dummy maker remains.
	XKnownCameraCollection const none = Read(boost::shared_ptr<std::string>());
	EXPECT_FALSE(none.KnownCameraListWasLoadedSuccessfully());
	EXPECT_EQ((Names{" Manufacturer..."}), *none.GetManufacturerList());
}

// The user's list comes from outside: a damaged one is passed over with one
// warning (the shipped list is read instead), and what is not a regular file is
// no list at all, passed over in silence without waiting on it.
TEST_F(CameraList, ADamagedListGivesWayToTheShippedOneWithOneWarning)
{
	boost::shared_ptr<std::string> const shipped =
		Write("shipped.xml", "<manufacturer><name>Shipped</name><camera><model>S</model><width>5e-6</width>"
							 "</camera></manufacturer>");
	std::string const own = "<manufacturer><name>Own</name><camera><model>O</model><width>5e-6</width>"
							"</camera></manufacturer>";
	std::string deep;
	// 50000 opening tags, far past the 64-level limit.
	for (int level = 0; level < 50000; ++level)
		deep += "<a>";
	// Random bytes, from a tag on: their many '<' would count as tags nested ever deeper.
	std::mt19937 generator(11);
	// 1 << 18 = 262144 bytes after a '<'; the fixed seed makes the bytes the same on every run.
	std::string random = "<";
	for (int i = 0; i < 1 << 18; ++i)
		random += static_cast<char>(generator() & 0xFF);
	// The list nested `levels` deep, with tags in a comment and a quoted value that do
	// not count, made as long as a list may be.
	auto const nested = [&own](int levels) {
		// The list loses its final "</manufacturer>" (15 characters), gains a comment and levels −
		// 1 nested x elements, then is closed, so with manufacturer itself it nests exactly
		// `levels` deep.
		std::string opened, closed;
		for (int level = 1; level < levels; ++level)
		{
			opened += "<x v='<b>'>";
			closed += "</x>";
		}
		std::string list = own.substr(0, own.size() - 15) + "<!-- <a><a> -->" + opened + closed + "</manufacturer>";
		// Padded with spaces to 4 << 20 = 4194304 bytes, the 4 MiB limit; one more space goes over
		// it.
		return list + std::string((std::size_t(4) << 20) - list.size(), ' ');
	};
	struct Case
	{
		char const* what;
		std::string content;
		char const* warning; // empty: none
	};
	// The control character sits at index 97 because own is 97 characters long; each case's
	// warning is matched as a substring.
	Case const cases[] = {
		{"nested 50,000 deep", deep, "its elements nest more than 64 deep"},
		{"nested 65 deep", nested(65), "its elements nest more than 64 deep"},
		{"longer than a list may be", nested(64) + " ", "longer than a camera list may be (4 MiB)"},
		{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "it is not XML (it does not begin with a tag)"},
		{"random bytes", random, "it is not XML (byte "},
		{"a control character", own + "\x1b", "it is not XML (byte 97 is the control character 0x1B)"},
		{"empty", "", "not well-formed XML"},
		{"nested 64 deep, as long as a list may be", nested(64), ""},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A fresh backend for each case, so Alerts() holds only the alerts raised by this read.
		Windowing::ScriptedBackend backend;
		XKnownCameraCollection const list = Read(Write("own.xml", c.content), shipped);
		// An empty warning marks the one case whose list is expected to be accepted.
		bool const warned = *c.warning != '\0';
		EXPECT_EQ((Names{" Manufacturer...", warned ? "Shipped" : "Own"}), *list.GetManufacturerList());
		// Exactly one alert when the list is passed over, none when it is read.
		ASSERT_EQ(warned ? 1u : 0u, Windowing::Alerts().size());
		if (warned)
		{
			std::string const& message = Windowing::Alerts()[0].message;
			EXPECT_NE(std::string::npos, message.find(c.warning)) << message;
			EXPECT_NE(std::string::npos, message.find("own.xml is not read")) << message;
			EXPECT_NE(std::string::npos, message.find("the camera list shipped with the filter is used instead"))
				<< message;
		}
	}

	ScopedTemporaryFolder other;
	std::string const fifo = other.GetPath() + "/fifo";
	// A FIFO opened for reading would block until a writer came, so the read must pass it over
	// without opening it for data.
	ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
	// The folder itself and the FIFO are both not regular files: the shipped list is read and no
	// alert is shown.
	for (std::string const& path : {other.GetPath(), fifo})
	{
		Windowing::ScriptedBackend backend;
		XKnownCameraCollection const list = Read(boost::shared_ptr<std::string>(new std::string(path)), shipped);
		EXPECT_EQ((Names{" Manufacturer...", "Shipped"}), *list.GetManufacturerList()) << path;
		EXPECT_TRUE(Windowing::Alerts().empty()) << path;
	}
}

// Numbers in texts are read and written with a full stop whatever the
// process's locale.
TEST_F(CameraList, NumbersReadAndWriteAlikeUnderACommaDecimalLocale)
{
	// Copied into a string because the next setlocale call may overwrite the text the returned
	// pointer refers to.
	std::string const previous = std::setlocale(LC_NUMERIC, nullptr);
	// The test needs this locale installed; the message says how to make it.
	ASSERT_NE(nullptr, std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
		<< "the locale de_DE.UTF-8 is missing: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
	XKnownCameraCollection const list = Read(Write("cameradetails.xml", kList));
	boost::shared_ptr<XCameraModelDetails> const z1 = list.GetCameraDetailsThatMayNotExist("Zeta", "Z1");
	// The comma-decimal width stays rejected even under a locale whose decimal mark is a comma.
	bool const commaIgnored = !list.ModelExists("Alpha", "Comma");
	std::string const suggested = FormatWithOneDecimal(2.8f);
	// The locale is restored before any ASSERT can return early and leave it changed for later
	// tests.
	std::setlocale(LC_NUMERIC, previous.c_str());

	ASSERT_TRUE(z1);
	EXPECT_EQ(6.4e-6f, z1->GetPixelSize());
	EXPECT_TRUE(commaIgnored);
	EXPECT_EQ("2.8", suggested);
}
