// One run through the library with plug-ins linked into the test: what reaches the
// filter from the input file, and what a failed run leaves behind.
#include "FilterRun.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProgramError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::HostStandin::PluginBundle;
		using Wendale::HostStandin::PluginProperties;
		using Wendale::ImageIO::HostImage;
		using Wendale::TestSupport::TemporaryFolder;

		// What the linked plug-ins saw.
		struct Seen
		{
			// Zero shows the filter was never started.
			int starts = 0;
			// Stays at -1 unless a start call records the mode.
			int16_t mode = -1;
			int16_t planes = 0;
			std::vector<uint8_t> exif;
			bool exifAvailable = false;
		};
		// The plug-in entry points are plain functions with no state of their own, so they report
		// through these file-scope globals, which Linked resets.
		Seen seen;

		// Reads the document's EXIF property and asks for no pixels: the output is the input.
		void ExifReadingPlugin(short selector, FilterRecord* record, long*, short* result)
		{
			*result = kWPNoError;
			if (selector != kWPSelectorStart)
				return;
			++seen.starts;
			seen.mode = record->imageMode;
			seen.planes = record->planes;
			// The simple-value output is not read; only the handle carries the EXIF bytes.
			intptr_t simple = 0;
			WPHandle handle = nullptr;
			// Availability is the call's status alone. It is true even when the handle holds no
			// bytes, which the test for an image without EXIF relies on.
			seen.exifAvailable = record->propertyProcs->getProperty(record->hostSignature, kWPPropertyEXIF, 0, &simple,
																	&handle) == kWPNoError;
			if (handle)
			{
				// The plug-in copies the bytes between lock and unlock, then disposes of the
				// handle it was given.
				char const* bytes = record->handleProcs->lock(handle, 0);
				seen.exif.assign(bytes, bytes + record->handleProcs->getSize(handle));
				record->handleProcs->unlock(handle);
				record->handleProcs->dispose(handle);
			}
		}

		// Writes half of its output, then fails the way a filter reports an error it has shown.
		void FailingPlugin(short selector, FilterRecord* record, long*, short* result)
		{
			*result = kWPNoError;
			if (selector != kWPSelectorStart)
				return;
			++seen.starts;
			// Asks for an output area one unit high and as wide as the image, across every plane.
			// It zeroes one row of outRowBytes bytes if the host supplies the buffer, then reports
			// an error it has already shown.
			record->outRect = Rect{0, 0, 1, record->imageSize.width};
			record->outLoPlane = 0;
			record->outHiPlane = static_cast<int16_t>(record->planes - 1);
			if (record->advanceState() == kWPNoError)
				std::fill_n(static_cast<uint8_t*>(record->outData), record->outRowBytes, uint8_t{0});
			*result = kWPErrorReported;
		}

		// Keeps one setting, seA0, a float of 0..1 (default 1), with stored settings of its
		// own (0.25) that it uses when it is handed no descriptor; a value it is handed is
		// clamped to 0..1. It records the value it used and asks for no pixels; with
		// cancelOnStart it answers the way a dialog's Cancel button does.
		struct SettingsPluginState
		{
			bool handedDescriptor = false;
			bool cancelOnStart = false;
		};
		SettingsPluginState settings;
		WPDescriptorKey const settingKey = WP_FOURCC('s', 'e', 'A', '0');

		void SettingsPlugin(short selector, FilterRecord* record, long*, short* result)
		{
			*result = kWPNoError;
			if (selector != kWPSelectorStart)
				return;
			++seen.starts;
			if (settings.cancelOnStart)
			{
				*result = kWPUserCancelled;
				return;
			}
			// Used when no descriptor is handed in, standing for the plug-in's own stored
			// settings.
			double value = 0.25;
			WPDescriptorParameters* block = record->descriptorParameters;
			if (block->descriptor)
			{
				settings.handedDescriptor = true;
				WPReadToken token = block->readProcs->open(block->descriptor, nullptr);
				WPDescriptorKey key;
				WPDescriptorType type;
				int32_t flags;
				while (block->readProcs->getKey(token, &key, &type, &flags))
					if (key == settingKey && type == kWPDescriptorFloat)
						block->readProcs->getFloat(token, &value);
				block->readProcs->close(token);
				// The handed descriptor is consumed and cleared before a new one is written into
				// the same slot.
				record->handleProcs->dispose(block->descriptor);
				block->descriptor = nullptr;
			}
			// A value it is handed of 5.0 becomes 1 here. The host learns this only from the
			// descriptor written back below, which is what its range warning names as the value
			// used.
			value = std::clamp(value, 0.0, 1.0);
			WPWriteToken token = block->writeProcs->open();
			block->writeProcs->putFloat(token, settingKey, value);
			block->writeProcs->close(token, &block->descriptor);
		}

		// Asks for an input tile padded far beyond the image, more than any memory holds, and
		// reports the host's answer as its result.
		void GreedyPlugin(short selector, FilterRecord* record, long*, short* result)
		{
			*result = kWPNoError;
			// Without the big-document block there is no 32-bit rectangle to ask with, so the
			// plug-in returns without counting a start.
			if (selector != kWPSelectorStart || record->bigDocumentData == nullptr)
				return;
			++seen.starts;
			record->bigDocumentData->pluginUsing32BitCoordinates = 1;
			// Two billion by one billion, with edge-replicate padding, so the host would have to
			// build a padded input far larger than the 12 by 6 image.
			record->bigDocumentData->inRect = VRect{0, 0, 2000000000, 1000000000};
			record->inputPadding = kWPPaddingEdgeReplicate;
			record->inputRate = kWPRateLevel0;
			record->inLoPlane = record->inHiPlane = 0;
			*result = record->advanceState();
		}

		// Resets the shared globals and describes a plug-in named "Linked", the name that appears
		// in error messages. It has one float setting seA0 named "amount", default 1 and range 0
		// to 1. The modes default to four values, which a test can narrow.
		std::shared_ptr<PluginBundle> Linked(WPEntryPoint entryPoint, std::vector<int16_t> modes = {1, 3, 10, 11})
		{
			seen = Seen{};
			settings = SettingsPluginState{};
			PluginProperties properties;
			properties.productName = "Linked";
			properties.imageModes = std::move(modes);
			Wendale::HostStandin::ScriptingParameter setting{"seA0", kWPDescriptorFloat, 1.0, "amount", 0.0, 1.0};
			properties.parameters.push_back(setting);
			return PluginBundle::FromEntryPoint(entryPoint, properties);
		}

		// Input and output paths are placed in the test's folder; every other job field keeps its
		// default.
		Wendale::HostProgram::FilterJob Job(TemporaryFolder const& folder, char const* input, char const* output)
		{
			Wendale::HostProgram::FilterJob job;
			job.inputPath = folder.Path(input);
			job.outputPath = folder.Path(output);
			return job;
		}

		TEST(FilterRun, TheInputsExifReachesTheFilterAndExifAndIccReachTheOutput)
		{
			// Both EXIF byte orders are covered, so the block must reach the filter unchanged
			// either way.
			for (Wendale::ImageIO::ByteOrder order :
				 {Wendale::ImageIO::ByteOrder::LittleEndian, Wendale::ImageIO::ByteOrder::BigEndian})
			{
				TemporaryFolder folder;
				HostImage image = Wendale::TestSupport::PatternImage(20, 10, 3, 16);
				image.SetExif(Wendale::TestSupport::CameraExifBlock(order));
				image.SetIccProfile(Wendale::TestSupport::MinimalIccProfile("RGB "));
				Wendale::ImageIO::WriteImageFile(image, folder.Path("in.png"));
				// The file is read back so the comparisons use what was stored on disk rather than
				// the image built in memory.
				HostImage const input = Wendale::ImageIO::ReadImageFile(folder.Path("in.png"));
				ASSERT_FALSE(input.Exif().empty());

				Wendale::HostProgram::FilterJob const job = Job(folder, "in.png", "out.tif");
				Wendale::HostProgram::RunFilterJob(*Linked(ExifReadingPlugin), job);
				EXPECT_TRUE(seen.exifAvailable);
				EXPECT_EQ(input.Exif(), seen.exif);
				EXPECT_EQ(kWPModeRGB16, seen.mode);

				HostImage const output = Wendale::ImageIO::ReadImageFile(folder.Path("out.tif"));
				EXPECT_TRUE(Wendale::TestSupport::SamePixels(input, output));
				EXPECT_EQ(input.IccProfile(), output.IccProfile());
				// The output EXIF is compared by its decoded Make tag, not byte for byte.
				Exiv2::ExifData const exif = Wendale::TestSupport::DecodeExif(output.Exif());
				auto const make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
				ASSERT_NE(exif.end(), make);
				EXPECT_EQ(Wendale::TestSupport::DecodeExif(input.Exif())
							  .findKey(Exiv2::ExifKey("Exif.Image.Make"))
							  ->toString(),
						  make->toString());
			}
		}

		// The filter may still ask the user for the camera: the property answers an empty block.
		TEST(FilterRun, AnImageWithoutExifHasAnEmptyExifProperty)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(5, 5, 2, 8), folder.Path("in.png"));
			Wendale::HostProgram::FilterJob job = Job(folder, "in.png", "out.png");
			Wendale::HostProgram::RunFilterJob(*Linked(ExifReadingPlugin), job);
			EXPECT_TRUE(seen.exifAvailable);
			EXPECT_TRUE(seen.exif.empty());
			// A two-channel pattern image reaches the filter in grey mode.
			EXPECT_EQ(kWPModeGrey, seen.mode);
			EXPECT_EQ(2, seen.planes); // alpha is an extra plane
		}

		TEST(FilterRun, AModeTheFilterDoesNotTakeIsRefusedBeforeItRuns)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(5, 5, 3, 16), folder.Path("in.tif"));
			Wendale::HostProgram::FilterJob job = Job(folder, "in.tif", "out.tif");
			try
			{
				// The filter takes only grey and RGB, so a 16-bit RGB input must be refused with
				// no start call and no output file.
				Wendale::HostProgram::RunFilterJob(*Linked(ExifReadingPlugin, {kWPModeGrey, kWPModeRGB}), job);
				FAIL() << "the run was made";
			}
			catch (Wendale::HostProgram::ProgramError const& error)
			{
				EXPECT_EQ(job.inputPath + ": \"Linked\" does not take 16-bit RGB images", error.what());
			}
			EXPECT_EQ(0, seen.starts);
			EXPECT_EQ((std::vector<std::string>{"in.tif"}), folder.Names());
		}

		TEST(FilterRun, AFailedRunLeavesAnExistingOutputAndActionFileUntouched)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(12, 6, 3, 8), folder.Path("in.jpg"));
			Wendale::TestSupport::WriteBytes(folder.Path("out.jpg"), {'o', 'l', 'd'});
			Wendale::TestSupport::WriteBytes(folder.Path("run.action"), {'o', 'l', 'd'});
			Wendale::HostProgram::FilterJob job = Job(folder, "in.jpg", "out.jpg");
			job.recordPath = folder.Path("run.action");
			// An action file path and an empty descriptor are set so the run has a record to
			// write. The old bytes in both files must survive, and no other file may be left in
			// the folder.
			job.parameters = Wendale::HostStandin::Descriptor();
			try
			{
				Wendale::HostProgram::RunFilterJob(*Linked(FailingPlugin), job);
				FAIL() << "the run succeeded";
			}
			catch (Wendale::HostProgram::ProgramError const& error)
			{
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, error.Status());
				EXPECT_EQ(job.inputPath + ": \"Linked\" stopped with an error; nothing written", error.what());
			}
			EXPECT_EQ(1, seen.starts);
			EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), Wendale::TestSupport::ReadBytes(folder.Path("out.jpg")));
			EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}),
					  Wendale::TestSupport::ReadBytes(folder.Path("run.action")));
			EXPECT_EQ((std::vector<std::string>{"in.jpg", "out.jpg", "run.action"}), folder.Names());
		}

		// Reads the whole file as text; a missing file gives an empty string.
		std::string TextOf(std::string const& path)
		{
			std::ifstream in(path);
			std::ostringstream text;
			text << in.rdbuf();
			return text.str();
		}

		TEST(FilterRun, ARecordedRunWithNothingGivenRecordsTheStoredSettings)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(4, 4, 1, 8), folder.Path("in.png"));
			Wendale::HostProgram::FilterJob job = Job(folder, "in.png", "out.png");
			job.recordPath = folder.Path("run.action");
			// With no parameters the plug-in gets no descriptor and uses its stored 0.25. The
			// action file then records the descriptor the plug-in wrote back.
			Wendale::HostProgram::RunFilterJob(*Linked(SettingsPlugin), job);
			EXPECT_FALSE(settings.handedDescriptor); // it ran from its stored settings...
			EXPECT_EQ("wendale-descriptor 1\nseA0 float 0.25\n", TextOf(folder.Path("run.action"))); // ...recorded
		}

		TEST(FilterRun, AValueOutsideItsRangeIsLeftToTheFilterAndNamedInOneWarning)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(4, 4, 1, 8), folder.Path("in.png"));
			for (double const given : {5.0, 0.5})
			{
				Wendale::HostProgram::FilterJob job = Job(folder, "in.png", "out.png");
				job.parameters.emplace();
				job.parameters->Set(settingKey, given);
				// The given values are kept apart from the descriptor handed to the filter so the
				// host can compare them with what the filter returns. 5.0 is outside 0..1 and is
				// clamped to 1, giving exactly one warning; 0.5 gives none.
				job.givenParameters = *job.parameters;
				std::vector<std::string> warnings;
				job.warn = [&warnings](std::string const& what) { warnings.push_back(what); };
				Wendale::HostProgram::RunFilterJob(*Linked(SettingsPlugin), job);
				if (given == 5.0)
					EXPECT_EQ(
						(std::vector<std::string>{"amount (seA0)=5 is outside its range 0..1; \"Linked\" used 1"}),
						warnings);
				else
					EXPECT_TRUE(warnings.empty());
			}
		}

		TEST(FilterRun, TheFiltersOwnCancelIsReportedAsCancelled)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(4, 4, 1, 8), folder.Path("in.png"));
			std::shared_ptr<PluginBundle> const plugin = Linked(SettingsPlugin);
			// Set after Linked, because Linked resets the plug-in state.
			settings.cancelOnStart = true;
			try
			{
				Wendale::HostProgram::RunFilterJob(*plugin, Job(folder, "in.png", "out.png"));
				FAIL() << "the run succeeded";
			}
			catch (Wendale::HostProgram::ProgramError const& error)
			{
				EXPECT_EQ(Wendale::HostProgram::kExitCancelled, error.Status());
				EXPECT_EQ(std::string("cancelled in \"Linked\"; nothing written"), error.what());
			}
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

		// Ctrl-C during the write stops it at the next row, in every format, and leaves nothing.
		TEST(FilterRun, CtrlCDuringTheWriteStopsItAtTheNextRow)
		{
			// The progress callback keeps each phase once, in order of first appearance. When
			// writing reports its third row, it raises SIGINT as Ctrl-C would. That row count must
			// still be 3 afterwards, and no partial output file may remain in the folder for any
			// of the three formats.
			for (char const* output : {"out.tif", "out.png", "out.jpg"})
			{
				TemporaryFolder folder;
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(6, 40, 3, 8),
												 folder.Path("in.png"));
				Wendale::HostProgram::FilterJob job = Job(folder, "in.png", output);
				std::vector<Wendale::HostProgram::RunPhase> phases;
				int rowsWritten = 0;
				job.progress = [&](Wendale::HostProgram::RunPhase phase, int32_t done, int32_t) {
					if (phases.empty() || phases.back() != phase)
						phases.push_back(phase);
					// The assignment runs first, so the comparison uses the row count just
					// reported.
					if (phase == Wendale::HostProgram::RunPhase::Writing && (rowsWritten = done) == 3)
						std::raise(SIGINT);
				};
				try
				{
					Wendale::HostProgram::RunFilterJob(*Linked(ExifReadingPlugin), job);
					FAIL() << output << " was written";
				}
				catch (Wendale::HostProgram::ProgramError const& error)
				{
					EXPECT_EQ(Wendale::HostProgram::kExitInterrupted, error.Status());
					EXPECT_EQ(job.outputPath + ": interrupted; nothing written", error.what());
				}
				EXPECT_EQ(3, rowsWritten) << output;
				EXPECT_EQ((std::vector<Wendale::HostProgram::RunPhase>{Wendale::HostProgram::RunPhase::Reading,
																	   Wendale::HostProgram::RunPhase::Writing}),
						  phases); // the linked filter reports no progress of its own
				EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names()) << output;
			}
		}

		TEST(FilterRun, AFilterTheHostCannotServeRunsOutOfMemoryInOneLine)
		{
#ifdef __SANITIZE_ADDRESS__
			// Under AddressSanitizer the huge allocation would end the whole test program instead
			// of raising an error.
			GTEST_SKIP() << "AddressSanitizer ends the program on an allocation it cannot make";
#endif
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(12, 6, 3, 8), folder.Path("in.png"));
			Wendale::HostProgram::FilterJob const job = Job(folder, "in.png", "out.png");
			try
			{
				Wendale::HostProgram::RunFilterJob(*Linked(GreedyPlugin), job);
				FAIL() << "the run succeeded";
			}
			catch (Wendale::HostProgram::ProgramError const& error)
			{
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, error.Status());
				// The allocation failure must become one usage-style line with the failure status,
				// after exactly one start and with no output file left behind.
				EXPECT_EQ(job.inputPath + ": not enough memory to run \"Linked\"; nothing written", error.what());
			}
			EXPECT_EQ(1, seen.starts);
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

	} // namespace
} // namespace Wendale::TestSupport
