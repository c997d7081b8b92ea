// The about box and the error report of a plug-in on the host layer, run as
// windows over the scripted windowing backend with the shared descriptions.
#include <gtest/gtest.h>

#include "FailingNegative.h"
#include "HostStandin.h"
#include "NegativeEntryBundle.h"
#include "RecordingURLOpener.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "XBugReportDialog.h"

using namespace Wendale::HostStandin;
using namespace Windowing;

namespace
{
	// Turns a four-character literal into an OSType; the reference to a char array of 5 (four
	// letters plus the terminator) means a literal of any other length fails to compile.
	OSType Code(char const (&code)[5])
	{
		return MakeFourCharCode(code);
	}

	// Each test gets a fresh scripted backend, a temporary settings folder that
	// WENDALE_PREFERENCES_DIR points at for the test's lifetime, and the general description
	// folder.
	class SharedDialogs : public ::testing::Test
	{
	protected:
		// The initialiser reads settings.GetPath(), so settings must stay declared before
		// preferences.
		SharedDialogs() : preferences("WENDALE_PREFERENCES_DIR", settings.GetPath().c_str())
		{
			SetDescriptionFolder(GENERAL_DESCRIPTIONS_DIR);
		}
		// Any violation gathered during the test fails it. The description folder is reset so
		// later tests do not inherit it.
		~SharedDialogs() override
		{
			EXPECT_TRUE(Violations().empty()) << ::testing::PrintToString(Violations());
			SetDescriptionFolder("");
		}

		static WindowRef Window(char const* name) { return FindWindow(name); }
		// Looks a control up by its id within the window found by name.
		static ControlRef Control(char const* window, int id) { return FindControl(FindWindow(window), id); }

		ScriptedBackend backend;
		ScopedTemporaryFolder settings;
		ScopedEnvironmentVariable preferences;
	};
}

TEST_F(SharedDialogs, TheAboutBoxShowsTitleAndTextAndStaysOpenForItsLinks)
{
	Document document(1, 1, kWPModeRGB);
	HostStandin host(document);
	std::vector<std::string> opened;
	// Records each address and reports success, so the about box treats every link as opened.
	host.SetURLOpener([&opened](std::string const& address) {
		opened.push_back(address);
		return true;
	});
	bool visible = false;
	OSStatus other = noErr;
	// The backend runs these steps in turn while the about box is open. The first reads the texts
	// and sends three commands; the second confirms the box survived them and closes it with
	// Return.
	backend.Script({[&] {
						visible = Window("About")->visible;
						EXPECT_EQ("Negative V2 - version 2.1.0.009", Control("About", 6)->text);
						EXPECT_EQ(0u, Control("About", 3)->text.find("Thanks for using a Wendale product!"));
						EXPECT_EQ("Negative V2 - version 2.1.0.009", Window("About")->title);
						Input::Command(Window("About"), Code("WEBL"));
						Input::Command(Window("About"), Code("USEG"));
						// The about box answers this third command with eventNotHandledErr, and
						// that status is kept for the check after the call.
						other = Input::Command(Window("About"), Code("PRIV"));
					},
					[&] {
						// Still open after the links and an unknown command.
						ASSERT_NE(nullptr, Window("About"));
						EXPECT_TRUE(Window("About")->visible);
						Input::Return(Window("About"));
					}});
	// The call returns only after the scripted steps have closed the window, so what the steps saw
	// is checked afterwards.
	EXPECT_EQ(kWPNoError, host.Call(*Negative(), kWPSelectorAbout));
	EXPECT_TRUE(visible);
	EXPECT_EQ(eventNotHandledErr, other);
	EXPECT_EQ(
		(std::vector<std::string>{"https://wendale.example.com", "https://wendale.example.com/guides/Negative%20V2"}),
		opened);
	EXPECT_TRUE(Windows().empty());

	// A second about box opens afresh.
	backend.Script({[&] { Input::Click(Control("About", 1)); }});
	EXPECT_EQ(kWPNoError, host.Call(*Negative(), kWPSelectorAbout));
	EXPECT_EQ(0u, backend.StepsLeft());
}

TEST_F(SharedDialogs, TheErrorReportShowsPrivacyAndSendsOnlyWhenAsked)
{
	struct Case
	{
		char const press[5];
		bool sent;
	} const cases[] = {{"DONT", false}, {"SEND", true}};
	// For each button, a run without a dialog fails on purpose and shows the error report. The
	// step reads the report, asks for the privacy note (the report stays visible), then presses
	// the case's button.
	for (Case const& c : cases)
	{
		RecordingURLOpener browser(0);
		std::string report;
		backend.Script({[&] {
			report = Control("ErrorReport", 3)->text;
			Input::Command(Window("ErrorReport"), Code("PRIV"));
			EXPECT_TRUE(Window("ErrorReport")->visible);
			Input::Command(Window("ErrorReport"), Code(c.press));
		}});
		Descriptor failing;
		failing.Set(MakeKey("neG0"), 1.0);
		failing.Set(MakeKey("neG1"), static_cast<int32_t>(FailingNegativeParameters::kFailedAssertion));
		HostOptions options;
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = failing;
		Document image(10, 10, kWPModeGrey);
		HostStandin run(image, options);
		// The forced assertion ends the run with kWPErrorReported, not a crash.
		EXPECT_EQ(kWPErrorReported, run.Run(*Negative())) << c.press;
		EXPECT_NE(std::string::npos, report.find("An assertion failed.")) << c.press;
		ASSERT_FALSE(Alerts().empty());
		Alert const& privacy = Alerts().back();
		EXPECT_EQ(kAlertNoteAlert, privacy.type);
		EXPECT_EQ("Privacy Information", privacy.title);
		EXPECT_EQ(XBugReportDialog::GetPrivacyStatement(), privacy.message);
		EXPECT_NE(std::string::npos, privacy.message.find("will be be sent, except"));
		// Only pressing SEND leaves a record containing "bugreport".
		EXPECT_EQ(c.sent, browser.GetRecord().find("bugreport") != std::string::npos) << c.press;
		EXPECT_TRUE(Windows().empty());
	}
}
