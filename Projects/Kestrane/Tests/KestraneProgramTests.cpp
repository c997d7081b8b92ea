// Kestrane run by the host program as a process, the way people run it: what an
// automated run with automatic focus tells the user on standard error (each line naming
// the photograph, as lines of runs at once are told apart), and what a replay of a
// recorded action takes from the photograph it runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "ChildProcess.h"
#include "HostDescriptor.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ScopedEnvironmentVariable.h"

using namespace Wendale::TestSupport;

using Wendale::TestSupport::TemporaryFolder;

namespace
{
	struct Outcome
	{
		int status;
		std::string error; // standard error
	};

	// filterhost run "Kestrane V2" with the build's plug-ins only.
	Outcome RunKestrane(TemporaryFolder const& folder, std::string const& input, std::vector<std::string> const& rest)
	{
		std::vector<std::string> arguments{FILTERHOST_PATH, "run", "Kestrane V2", input, folder.Path("out.png")};
		arguments.insert(arguments.end(), rest.begin(), rest.end());
		Wendale::TestSupport::ChildProcess program(Wendale::TestSupport::ProgramStart(arguments, {}, true));
		int const status = program.Wait();
		return Outcome{status, program.Error()};
	}

	// A 320 x 256 cut of the rocket photograph (8-bit RGB, no EXIF), small for a
	// quick run.
	std::string Photograph(TemporaryFolder const& folder)
	{
		Wendale::ImageIO::HostImage const whole = Wendale::ImageIO::ReadImageFile(ROCKET_PHOTOGRAPH);
		Wendale::ImageIO::HostImage cut(320, 256, 3, 8);
		int const left = (whole.Width() - 320) / 2, top = (whole.Height() - 256) / 2;
		for (int y = 0; y < 256; ++y)
			std::copy_n(whole.Samples8() + (std::size_t(top + y) * std::size_t(whole.Width()) + std::size_t(left)) * 3,
						320 * 3, cut.Samples8() + std::size_t(y) * 320 * 3);
		Wendale::ImageIO::WriteImageFile(cut, folder.Path("photograph.png"));
		return folder.Path("photograph.png");
	}

	// A grey image of one value.
	std::string UniformImage(TemporaryFolder const& folder, char const* name, int width, int height)
	{
		Wendale::ImageIO::HostImage image(width, height, 1, 8);
		std::fill(image.Samples8(), image.Samples8() + image.SampleCount(), std::uint8_t{120});
		Wendale::ImageIO::WriteImageFile(image, folder.Path(name));
		return folder.Path(name);
	}

	class KestraneProgram : public ::testing::Test
	{
	protected:
		TemporaryFolder _folder;
		// Fresh preferences, and no filters but the build's.
		ScopedEnvironmentVariable _preferences{"WENDALE_PREFERENCES_DIR", _folder.Path("preferences").c_str()};
		ScopedEnvironmentVariable _noUserPlugins{"XDG_DATA_HOME", "/nonexistent-wendale-test-data"};
		ScopedEnvironmentVariable _noPluginPath{"WENDALE_PLUGIN_PATH", nullptr};
	};
}

// The amount read, printed as it was recorded and used.
TEST_F(KestraneProgram, AnAutomaticRunSaysWhatFocusItRead)
{
	std::string const photograph = Photograph(_folder);
	Outcome const run = RunKestrane(_folder, photograph, {"keS4=2", "keS3=5e-6", "--record", _folder.Path("a.txt")});
	ASSERT_EQ(0, run.status) << run.error;
	// One line: the prefix and the amount with two decimals.
	std::string const prefix = photograph + ": Kestrane V2: automatic focus read ";
	ASSERT_EQ(0u, run.error.rfind(prefix, 0)) << run.error;
	ASSERT_EQ('\n', run.error.back()) << run.error;
	std::string const read = run.error.substr(prefix.size(), run.error.size() - prefix.size() - 1);
	ASSERT_GE(read.size(), 4u) << run.error;
	EXPECT_EQ(read.size() - 3, read.find('.')) << run.error;
	EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
		<< run.error;
	Wendale::HostStandin::Descriptor const recorded =
		Wendale::HostStandin::Descriptor::LoadFromFile(_folder.Path("a.txt"));
	Wendale::HostStandin::Descriptor::Value const* focus = recorded.Find(Wendale::HostStandin::MakeKey("keS0"));
	ASSERT_NE(nullptr, focus);
	EXPECT_NEAR(std::get<double>(*focus), std::stod(read), 0.005);

	// --quiet silences it; without automatic focus there is nothing to say.
	EXPECT_EQ("", RunKestrane(_folder, photograph, {"keS4=2", "keS3=5e-6", "--quiet"}).error);
	EXPECT_EQ("", RunKestrane(_folder, photograph, {"keS3=5e-6"}).error);
}

// Without an estimate the line says why, and which amount was used instead. A pixel size
// given in micrometres where metres are taken is none, and a warning says its range.
TEST_F(KestraneProgram, AnAutomaticRunWithoutAnEstimateSaysWhyAndWhatItKept)
{
	std::string const noPixelSize = "Kestrane V2: automatic focus needs the pixel size (give the camera's pixel pitch, "
									"e.g. pixel-size=5e-6 (keS3), or a JPEG whose EXIF holds the focal-plane "
									"resolution); kept focus ";
	struct Case
	{
		char const* name;
		std::string input;
		std::vector<std::string> keys;
		std::string note;
		std::string warning = ""; // after the note, as the host says it
	} const cases[] = {
		{"no pixel size", Photograph(_folder), {"keS4=2", "keS0=2.5"}, noPixelSize + "2.50"},
		{"micrometres for metres",
		 Photograph(_folder),
		 {"keS4=2", "pixel-size=5"},
		 noPixelSize + "1.00",
		 "pixel-size (keS3)=5 is outside its range 0..5e-05 metres; \"Kestrane V2\" used 0"},
		{"too small",
		 UniformImage(_folder, "small.png", 255, 400),
		 {"keS4=1", "keS3=5e-6", "keS0=3"},
		 "Kestrane V2: automatic focus needs an image of at least 256 x 256 pixels; kept focus 3.00"},
		{"nothing to measure",
		 UniformImage(_folder, "flat.png", 300, 300),
		 {"keS4=2", "keS3=5e-6"},
		 "Kestrane V2: automatic focus found no part of the image that shows its blur; kept focus 1.00"},
	};
	for (Case const& c : cases)
	{
		Outcome const run = RunKestrane(_folder, c.input, c.keys);
		EXPECT_EQ(0, run.status) << c.name;
		EXPECT_EQ(c.input + ": " + c.note + "\n" +
					  (c.warning.empty() ? "" : "filterhost: warning: " + c.input + ": " + c.warning + "\n"),
				  run.error)
			<< c.name;
	}
}

// What help says of a replay. The action holds the five values, not the f-number: a replay
// on a photograph whose EXIF gives another f-number filters as a run given the recorded
// values there does, not as the recorded run did. A recorded automatic focus is estimated
// anew (1 and 2 alike without the dialog), and automatic-focus=0 given with the replay
// keeps the amount recorded, byte for byte.
TEST_F(KestraneProgram, AReplayTakesTheFNumberOfEachPhotographAndEstimatesTheFocusAnewUnlessTold)
{
	// The output of a run that succeeds, and what it said.
	auto const output = [this](std::string const& input, std::vector<std::string> const& rest,
							   std::string* said = nullptr) {
		Outcome const run = RunKestrane(_folder, input, rest);
		EXPECT_EQ(0, run.status) << run.error;
		if (said)
			*said = run.error;
		return ReadBytes(_folder.Path("out.png"));
	};

	// One picture twice, its EXIF giving 5 micrometre pixels at f/2.8 and at f/8.
	std::string const wide = _folder.Path("f2.8.jpg"), narrow = _folder.Path("f8.jpg");
	Exiv2::ExifData exif = DecodeExif(CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
	exif["Exif.Photo.FNumber"] = Exiv2::URational(8, 1);
	Exiv2::Blob f8;
	Exiv2::ExifParser::encode(f8, Exiv2::littleEndian, exif);
	for (std::string const& path : {wide, narrow})
		Wendale::ImageIO::WriteImageFile(PatternImage(96, 64, 3, 8), path);
	AddExifToFile(wide, CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
	AddExifToFile(narrow, f8);

	std::string const action = _folder.Path("focus.action");
	std::vector<std::uint8_t> const recorded = output(wide, {"focus=2", "--record", action});
	std::vector<std::uint8_t> const replayed = output(narrow, {"--replay", action});
	EXPECT_EQ(output(narrow, {"focus=2"}), replayed);
	EXPECT_NE(recorded, replayed);

	std::string const photograph = Photograph(_folder), automatic = _folder.Path("automatic.action");
	std::string said;
	std::vector<std::uint8_t> const estimated =
		output(photograph, {"automatic-focus=1", "pixel-size=5e-6", "--record", automatic}, &said);
	EXPECT_EQ(0u, said.rfind(photograph + ": Kestrane V2: automatic focus read ", 0)) << said;
	EXPECT_EQ(estimated, output(photograph, {"automatic-focus=2", "pixel-size=5e-6"}));
	output(photograph, {"--replay", automatic}, &said);
	EXPECT_EQ(0u, said.rfind(photograph + ": Kestrane V2: automatic focus read ", 0)) << said;
	EXPECT_EQ(estimated, output(photograph, {"--replay", automatic, "automatic-focus=0"}, &said));
	EXPECT_EQ("", said);
}
