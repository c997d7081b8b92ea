// Whole filter runs of a plug-in built on the host layer, driven through its
// entry point by the host stand-in: dispatch, the dialog decision, parameters
// in the settings file and the descriptor, tiles, selection, cancel and abort,
// and the top-level handler's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "FailingNegative.h"
#include "GradientDocument.h"
#include "HostStandin.h"
#include "NegativeEntryBundle.h"
#include "ProductVersion.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "XDialogPresenter.h"
#include "XExceptionHolder.h"
#include "XPSException.h"
#include "XPSPluginDialog.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	// Keys the amount as a double under neG0 and the failure code under neG1, the two values the
	// settings file stores as 0 and 1.
	Descriptor Parameters(double amount, int32_t failure = 0)
	{
		Descriptor descriptor;
		descriptor.Set(MakeKey("neG0"), amount);
		descriptor.Set(MakeKey("neG1"), failure);
		return descriptor;
	}

	// Records what the dialogs were asked to show, and answers the filter dialog
	// as told (OK with a changed amount, or cancel). The about box and the error
	// report run as windows over the scripted windowing backend; their texts are
	// recorded and they are closed with OK and "Don't Send".
	struct RecordingDialogs : XDialogPresenter, Windowing::ScriptedBackend
	{
		// Installs itself as presenter, keeping the previous one to restore, and empties the
		// shared message list so each instance starts with none.
		RecordingDialogs()
		{
			previous = SetPresenter(this);
			_messages.clear();
			previousFolder = Windowing::GetDescriptionFolder();
			Windowing::SetDescriptionFolder(GENERAL_DESCRIPTIONS_DIR);
		}
		// Restores in reverse, so an instance made inside a test hands the presenter back to the
		// fixture's.
		~RecordingDialogs() override
		{
			SetPresenter(previous);
			Windowing::SetDescriptionFolder(previousFolder);
		}
		bool Pump(WindowRef window) override
		{
			// Joins controls 6 and 3 with a bar, which the selector test expects as the version
			// line followed by the thanks line.
			if (window->name == "About")
			{
				abouts.push_back(Windowing::FindControl(window, 6)->text + "|" +
								 Windowing::FindControl(window, 3)->text);
				Windowing::Input::Return(window);
			}
			else if (window->name == "ErrorReport")
			{
				// Records the report text from control 3 and closes the report with Escape, the
				// choice the comment above calls Don't Send.
				reports.push_back(Windowing::FindControl(window, 3)->text);
				Windowing::Input::Escape(window);
			}
			return true;
		}
		DialogItemIndex RunAlert(Windowing::Alert const& alert) override
		{
			// Each alert's message is logged and answered with its default button.
			_messages.push_back(alert.message);
			return alert.defaultButton;
		}
		bool RunPluginDialog(XPSPluginDialog& dialog) override
		{
			++dialogsRun;
			// On cancel the parameters are left as they were.
			if (!answerOK)
				return false;
			dynamic_cast<NegativeParameters&>(*dialog.GetParameters()).amount = dialogAmount;
			return true;
		}
		// The error report cannot be shown: its window description is missing.
		void FailReports() { Windowing::SetDescriptionFolder(missing.GetPath()); }

		std::vector<std::string> abouts;
		std::vector<std::string> reports;
		// Static so alerts land in one list whichever instance is current; tests read it through
		// the class.
		static std::vector<std::string> _messages;
		int dialogsRun = 0;
		bool answerOK = true;
		float dialogAmount = 1.0f;
		XDialogPresenter* previous;
		std::string previousFolder;
		// An empty folder: pointing the descriptions here leaves the error report's window
		// description unfound.
		ScopedTemporaryFolder missing;
	};
	std::vector<std::string> RecordingDialogs::_messages;

	class FilterRun : public ::testing::Test
	{
	protected:
		// _settings is declared before _preferences, so the folder exists when its path is put in
		// the environment; the settings file then lands inside it.
		FilterRun() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str()) {}
		std::string SettingsFile() const { return _settings.GetPath() + "/Wendale V2/Negative V2/Negative V2"; }
		std::string ReadSettings() const
		{
			// A missing file reads as an empty string, which the replay and cancel tests rely on.
			std::ifstream file(SettingsFile());
			std::stringstream text;
			text << file.rdbuf();
			return text.str();
		}

		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
		// Declared last, so it is built after the environment is set and torn down first.
		RecordingDialogs _dialogs;
	};

	HostOptions Replay(Descriptor const& descriptor)
	{
		HostOptions options = TestHostOptions();
		// Replays without showing the filter dialog, taking the parameters from the given
		// descriptor.
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = descriptor;
		return options;
	}
}

TEST_F(FilterRun, SelectorsAndResults)
{
	Document document = GradientDocument(8, 8, kWPModeGrey);
	TestHost host(document);
	struct
	{
		short selector;
		short result;
	} const cases[] = {{kWPSelectorParameters, 0}, {kWPSelectorPrepare, 0}, {kWPSelectorContinue, 0},
					   {kWPSelectorFinish, 0},     {6, kWPBadSelector},     {-1, kWPBadSelector}};
	// The four working selectors answer 0, while 6 and -1 answer kWPBadSelector.
	for (auto const& c : cases)
		EXPECT_EQ(c.result, host.Call(*Negative(), c.selector)) << c.selector;
	EXPECT_EQ(0, host.Call(*Negative(), kWPSelectorAbout));
	ASSERT_EQ(1u, _dialogs.abouts.size());
	// find returning 0 means the joined text starts with the version line followed by the thanks
	// line.
	EXPECT_EQ(0u, _dialogs.abouts[0].find("Negative V2 - version " WENDALE_PRODUCT_VERSION
										  "|Thanks for using a Wendale product!"));
	EXPECT_TRUE(host.Problems().empty());
}

TEST_F(FilterRun, EightBitRGBWithASelectionChangesExactlyTheSelectedPixels)
{
	Document document = GradientDocument(600, 300, kWPModeRGB);
	Document const original = document;
	// Selects columns 100 to 579 of rows 40 to 289 at 255; all other pixels stay 0.
	std::vector<uint8_t> mask(600 * 300, 0);
	for (int y = 40; y < 290; ++y)
		for (int x = 100; x < 580; ++x)
			mask[static_cast<size_t>(y * 600 + x)] = 255;
	document.SetSelection(mask);
	TestHost host(document, Replay(Parameters(1.0)));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	for (int y = 0; y < 300; ++y)
		for (int x = 0; x < 600; ++x)
			for (int k = 0; k < 3; ++k)
			{
				unsigned const before = original.Get(x, y, k);
				// Selected samples become 255 minus their value (200 gives 55); unselected ones
				// must be unchanged.
				unsigned const expected = mask[static_cast<size_t>(y * 600 + x)] ? 255 - before : before;
				ASSERT_EQ(expected, document.Get(x, y, k)) << x << ", " << y << ", " << k;
			}
	// Tiles of 256 over [(100, 40), (580, 290)): columns 0..2, rows 0..1.
	EXPECT_EQ(6u, host.Commits().size());
	// gtest streams the message only when the check fails, so front() is read only when the list
	// is not empty.
	EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
}

TEST_F(FilterRun, SixteenBitGreyWithBigDocumentCoordinates)
{
	// Channel 1 is checked below to be left unchanged, while channel 0 is inverted.
	Document document = GradientDocument(300, 40, kWPModeGrey16, 1);
	Document const original = document;
	HostOptions options = Replay(Parameters(1.0));
	options.bigDocument = true;
	TestHost host(document, options);
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 300; ++x)
		{
			// 16-bit samples invert against 32768, so 10000 becomes 22768.
			ASSERT_EQ(32768 - original.Get(x, y, 0), document.Get(x, y, 0));
			ASSERT_EQ(original.Get(x, y, 1), document.Get(x, y, 1));
		}
	EXPECT_EQ(1, host.BigDocumentData().pluginUsing32BitCoordinates);
	VRect const zero{};
	// After the run, every rectangle, 32-bit and 16-bit alike, is expected to be back at zero.
	for (VRect const& r : {host.BigDocumentData().filterRect, host.BigDocumentData().inRect,
						   host.BigDocumentData().outRect, host.BigDocumentData().maskRect})
		EXPECT_EQ(0, std::memcmp(&r, &zero, sizeof zero));
	Rect const zero16{};
	for (Rect const& r :
		 {host.Record().filterRect, host.Record().inRect, host.Record().outRect, host.Record().maskRect})
		EXPECT_EQ(0, std::memcmp(&r, &zero16, sizeof zero16));
	EXPECT_TRUE(host.Problems().empty());
}

TEST_F(FilterRun, OnePixelWideImageRuns)
{
	Document document = GradientDocument(1, 50, kWPModeRGB);
	Document const original = document;
	TestHost host(document, Replay(Parameters(1.0)));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	// Reads the last row's third channel, the far end of the one-pixel column.
	EXPECT_EQ(255 - original.Get(0, 49, 2), document.Get(0, 49, 2));
}

TEST_F(FilterRun, UnsupportedModeIsRefusedWithItsMessage)
{
	Document document = GradientDocument(8, 8, kWPModeCMYK);
	TestHost host(document, Replay(Parameters(1.0)));
	// CMYK is refused with exactly one alert carrying the channel message.
	EXPECT_EQ(kWPErrorReported, host.Run(*Negative()));
	ASSERT_EQ(1u, RecordingDialogs::_messages.size());
	EXPECT_EQ("Could not complete the Negative V2 command because the filter requires either 3 channels representing "
			  "an RGB image or 1 channel representing a greyscale image.",
			  RecordingDialogs::_messages[0]);
	EXPECT_EQ(0, _dialogs.dialogsRun);
}

TEST_F(FilterRun, OKSavesTheSettingsAndTheDescriptor)
{
	Document document = GradientDocument(20, 20, kWPModeGrey);
	Document const original = document;
	_dialogs.dialogAmount = 0.5f;
	TestHost host(document);
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	EXPECT_EQ(1, _dialogs.dialogsRun);
	// The settings file holds one index:value line per parameter: the amount from the dialog and
	// failure 0.
	EXPECT_EQ("0:0.5\n1:0\n", ReadSettings());
	ASSERT_TRUE(host.RecordedDescriptor().has_value());
	EXPECT_EQ(Parameters(0.5), *host.RecordedDescriptor());
	EXPECT_EQ(kWPRecordDialogOptional, host.DescriptorBlock().recordInfo);
	EXPECT_EQ(128u, document.Get(0, 0, 0) + 0 * original.Get(0, 0, 0));
}

TEST_F(FilterRun, ReplayUsesTheDescriptorAndLeavesTheSettingsFileAlone)
{
	Document document = GradientDocument(20, 20, kWPModeGrey);
	Document const original = document;
	TestHost host(document, Replay(Parameters(1.0)));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	EXPECT_EQ(0, _dialogs.dialogsRun);
	// Replay writes no settings, so the file is still absent and reads as empty.
	EXPECT_EQ("", ReadSettings());
	ASSERT_TRUE(host.RecordedDescriptor().has_value());
	EXPECT_EQ(Parameters(1.0), *host.RecordedDescriptor());
	EXPECT_EQ(255 - original.Get(3, 4, 0), document.Get(3, 4, 0));
}

TEST_F(FilterRun, ParametersAreLayeredKeyByKey)
{
	{
		// Starts from an empty settings file.
		std::ofstream(SettingsFile()) << "";
	}
	// A settings file written by an earlier OK.
	{
		Document document = GradientDocument(4, 4, kWPModeGrey);
		_dialogs.dialogAmount = 0.25f;
		TestHost host(document);
		ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	}
	// A descriptor holding only the failure key: the amount comes from the file.
	Descriptor partial;
	partial.Set(MakeKey("neG1"), int32_t(0));
	// A key the filter does not know is expected to be ignored.
	partial.Set(MakeKey("xxX9"), 3.0);
	Document document(4, 1, kWPModeGrey);
	TestHost host(document, Replay(partial));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	// The amount 0.25 comes from the file; lround(0.25 * 255) = lround(63.75) = 64 is the expected
	// sample.
	EXPECT_EQ(std::lround(0.25 * 255), static_cast<long>(document.Get(0, 0, 0)));
}

TEST_F(FilterRun, ADescriptorValueOfAnotherTypeIsPassedOver)
{
	Descriptor wrong;
	// A string where a number belongs is skipped; the result is a full negative, with no alert and
	// no report.
	wrong.Set(MakeKey("neG0"), std::string("a lot"));
	Document document = GradientDocument(4, 4, kWPModeGrey);
	Document const original = document;
	TestHost host(document, Replay(wrong));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	EXPECT_EQ(255 - original.Get(1, 1, 0), document.Get(1, 1, 0));
	EXPECT_TRUE(RecordingDialogs::_messages.empty());
	EXPECT_TRUE(_dialogs.reports.empty());
}

TEST_F(FilterRun, CancelAnswersMinus128AndChangesNothing)
{
	Document document = GradientDocument(20, 20, kWPModeGrey);
	Document const original = document;
	_dialogs.answerOK = false;
	TestHost host(document);
	EXPECT_EQ(kWPUserCancelled, host.Run(*Negative()));
	EXPECT_TRUE(document.SamePixelsAs(original));
	// Unlike a finished run, a cancel leaves the filter rectangle set.
	EXPECT_NE(0, host.Record().filterRect.right);
	EXPECT_EQ("", ReadSettings());
}

TEST_F(FilterRun, AbortAfterTwoTilesEndsSilentlyWithTwoTilesWritten)
{
	Document document = GradientDocument(700, 300, kWPModeGrey);
	TestHost host(document, Replay(Parameters(1.0)));
	// 700 by 300 splits into 3 by 2 tiles of 256; aborting after two progress reports keeps the
	// first two commits, with no alert and no report.
	host.AbortAfterProgressReports(2);
	EXPECT_EQ(kWPErrorReported, host.Run(*Negative()));
	EXPECT_EQ(2u, host.Commits().size());
	EXPECT_TRUE(RecordingDialogs::_messages.empty());
	EXPECT_TRUE(_dialogs.reports.empty());
}

TEST_F(FilterRun, FailuresReachTheRightDialog)
{
	struct Case
	{
		int failure;
		bool report;
		bool message;
		char const* messageStart;
	};
	// report expects the error report window, and message expects one alert starting with
	// messageStart; host cancel expects neither.
	Case const cases[] = {
		{FailingNegativeParameters::kFailedAssertion, true, false, ""},
		{FailingNegativeParameters::kErrorWithFileAndLine, true, false, ""},
		{FailingNegativeParameters::kPlainError, false, true,
		 "Could not complete the Negative V2 command because the test asked for a failure."},
		{FailingNegativeParameters::kStandardException, false, true,
		 "Could not complete the Negative V2 command because"},
		{FailingNegativeParameters::kEmptyPointer, false, true,
		 "Could not complete the Negative V2 command because Boost"},
		{FailingNegativeParameters::kHostCancel, false, false, ""},
	};
	for (Case const& c : cases)
	{
		// A fresh recorder per case empties the shared alert list and collects only this case's
		// reports.
		RecordingDialogs recording;
		Document document = GradientDocument(10, 10, kWPModeGrey);
		Document const original = document;
		TestHost host(document, Replay(Parameters(1.0, c.failure)));
		EXPECT_EQ(kWPErrorReported, host.Run(*Negative())) << c.failure;
		EXPECT_EQ(c.report ? 1u : 0u, recording.reports.size()) << c.failure;
		EXPECT_EQ(c.message ? 1u : 0u, RecordingDialogs::_messages.size()) << c.failure;
		if (c.message && !RecordingDialogs::_messages.empty())
		{
			EXPECT_EQ(0u, RecordingDialogs::_messages[0].find(c.messageStart)) << RecordingDialogs::_messages[0];
		}
		// Every failure is raised before processing, so no pixel changes.
		EXPECT_TRUE(document.SamePixelsAs(original)) << c.failure;
	}
}

TEST_F(FilterRun, AFailingErrorReportFallsBackToTheMessageBox)
{
	// With the report's description missing, the assertion text goes to the message box instead,
	// naming the file and line and ending with a full stop.
	_dialogs.FailReports();
	Document document = GradientDocument(10, 10, kWPModeGrey);
	TestHost host(document, Replay(Parameters(1.0, FailingNegativeParameters::kFailedAssertion)));
	EXPECT_EQ(kWPErrorReported, host.Run(*Negative()));
	ASSERT_EQ(1u, RecordingDialogs::_messages.size());
	std::string const& message = RecordingDialogs::_messages[0];
	EXPECT_EQ(0u, message.find("Could not complete the Negative V2 command because An assertion failed. File: "
							   "FailingNegative.cpp Line: "));
	EXPECT_EQ('.', message.back());
}

TEST_F(FilterRun, RunningOutOfMemoryIsLeftToTheHostToReport)
{
	// The input of a 250-pixel image is asked for in blocks of 100 pixels, which leave
	// the image: the input lock pads a copy in host memory.
	struct Case
	{
		char const* name;
		int failure;
		std::function<void(TestHost&)> prepare;
	};
	// Two failures come from the host (a refused block and a refused delivery) and two from the
	// filter; each must end as kWPOutOfMemory with no dialog.
	Case const cases[] = {
		{"a host block refused", 0, [](TestHost& host) { host.RefuseAllocationsAfter(0); }},
		{"a delivery refused", 0, [](TestHost& host) { host.FailAdvanceState(1, kWPOutOfMemory); }},
		{"an allocation in the filter", FailingNegativeParameters::kOutOfMemory, [](TestHost&) {}},
		{"a thread without memory for its stack", FailingNegativeParameters::kThreadNotStarted, [](TestHost&) {}},
	};
	for (Case const& c : cases)
	{
		RecordingDialogs recording;
		Document document = GradientDocument(250, 250, kWPModeGrey);
		TestHost host(document, Replay(Parameters(1.0, c.failure)));
		c.prepare(host);
		EXPECT_EQ(kWPOutOfMemory, host.Run(*Negative())) << c.name;
		// front() is streamed only on failure, when the list is not empty.
		EXPECT_TRUE(RecordingDialogs::_messages.empty()) << c.name << ": " << RecordingDialogs::_messages.front();
		EXPECT_TRUE(recording.reports.empty()) << c.name;
	}
	// Carried out of a dialog in a holder, it is still out of memory; nothing else is.
	XExceptionHolder outOfMemory;
	// Only the out-of-host-memory exception counts; a cancel, an empty holder and an OS error do
	// not.
	outOfMemory.SetException(XPSException(XPSException::kOutOfHostMemory));
	XExceptionHolder cancel;
	cancel.SetException(XPSException(XPSException::kUserCancel));
	EXPECT_TRUE(IsOutOfMemory(outOfMemory));
	EXPECT_FALSE(IsOutOfMemory(cancel));
	EXPECT_FALSE(IsOutOfMemory(XExceptionHolder()));
	EXPECT_FALSE(IsOutOfMemory(XOSErrException(-39)));
}

TEST_F(FilterRun, TheBundleRunsWhenLoadedByTheHost)
{
	// Runs the plug-in as loaded from its bundle on disk, checking its product name first.
	std::shared_ptr<PluginBundle> const bundle =
		PluginBundle::Load(std::string(HOSTLAYER_BUNDLES_DIR) + "/FailingNegative.plugin");
	EXPECT_EQ("Negative V2", bundle->Properties().productName);
	Document document = GradientDocument(300, 200, kWPModeRGB16);
	Document const original = document;
	TestHost host(document, Replay(Parameters(1.0)));
	ASSERT_EQ(kWPNoError, host.Run(*bundle));
	// 16-bit RGB: the bottom-right blue sample inverts against 32768.
	EXPECT_EQ(32768 - original.Get(299, 199, 2), document.Get(299, 199, 2));
	EXPECT_TRUE(host.Problems().empty());
}

TEST_F(FilterRun, AFloatParameterSurvivesTheDescriptor)
{
	Document document = GradientDocument(4, 4, kWPModeGrey);
	// 0.1f widened to double converts back to exactly 0.1f, so the recorded descriptor value must
	// round-trip through float unchanged.
	TestHost host(document, Replay(Parameters(static_cast<double>(0.1f))));
	ASSERT_EQ(kWPNoError, host.Run(*Negative()));
	ASSERT_TRUE(host.RecordedDescriptor().has_value());
	Descriptor::Value const* amount = host.RecordedDescriptor()->Find(MakeKey("neG0"));
	ASSERT_NE(nullptr, amount);
	EXPECT_EQ(0.1f, static_cast<float>(std::get<double>(*amount)));
}
