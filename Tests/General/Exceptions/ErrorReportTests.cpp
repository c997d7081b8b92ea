// The error report of a plug-in on the host layer: its text and address for a
// filter record, a failed browser launch, and its dialog run as a window over
// the scripted windowing backend with the shared descriptions.
#include <gtest/gtest.h>

#include "FailingNegative.h"
#include "HostStandin.h"
#include "NegativeEntryBundle.h"
#include "ProductVersion.h"
#include "PublishedCall.h"
#include "RecordingURLOpener.h"
#include "ScopedEnvironmentVariable.h"
#include "ScriptedBackend.h"
#include "SharedDialogs.h"
#include "TestHost.h"
#include "XBugReport.h"
#include "XBugReportDialog.h"
#include "XMakerAddresses.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
using namespace Windowing;

TEST(ErrorReport, TextAndAddressForARecord)
{
	Document document(6000, 4000, kWPModeRGB16);
	HostOptions options = TestHostOptions();
	// The host signature alone decides the host name checked below.
	options.hostSignature = WP_FOURCC('8', 'B', 'I', 'M');
	TestHost host(document, options);
	CallPublished(host, [](FilterRecord&) {
		XBugReport report(XExceptionWithString("bad thing & more"));
		std::string const info = "Image size:w:6000, h:4000. Image mode:16-bit RGB. Colour planes: 3. No lasso. "
								 "Filter:0,0:6000,4000";
		EXPECT_EQ(info, report.GetFilterRecordInformation());
		// Modes without a description share one fallback text, including the unnumbered mode 14.
		struct
		{
			int mode;
			char const* name;
		} const modes[] = {{kWPModeGrey, "8-bit greyscale"},
						   {kWPModeRGB, "8-bit RGB"},
						   {kWPModeCMYK, "8-bit CMYK"},
						   {kWPModeHSL, "8-bit HSL"},
						   {kWPModeHSB, "8-bit HSB"},
						   {kWPModeLab, "8-bit LAB"},
						   {kWPModeGrey16, "16-bit greyscale"},
						   {kWPModeRGB16, "16-bit RGB"},
						   {kWPModeLab16, "16-bit LAB"},
						   {kWPModeCMYK16, "16-bit CMYK"},
						   {kWPModeBitmap, "Uknown type"},
						   {kWPModeIndexed, "Uknown type"},
						   {kWPModeMultichannel, "Uknown type"},
						   {kWPModeDuotone, "Uknown type"},
						   {14, "Uknown type"}};
		for (auto const& [mode, name] : modes)
			EXPECT_EQ(name, report.GetXStringFromImageMode(mode)) << mode;
		EXPECT_EQ("Adobe Photoshop (or Elements)", report.GetHost());
		std::string const text = report.GetEntireErrorString();
		// The text must begin with the message, then the image information and the system section,
		// separated by CRLF pairs.
		EXPECT_EQ(0u, text.find("Error message:\r\n\r\nbad thing & more\r\n\r\nImage format information (no content):"
								"\r\n\r\n" +
								info + "\r\n\r\nOperating system and RAM:\r\n\r\nLinux "));

		std::string const address = report.GetReportAddress();
		// Every field is percent-encoded: the space as %20, "&" as %26, ":" as %3A and "," as %2C,
		// so the message cannot start a new parameter.
		std::string const start = std::string(XMakerAddresses::kReportPage) +
								  "?prod=Negative%20V2&ver=" WENDALE_PRODUCT_VERSION "&msg=bad%20thing%20%26%"
								  "20more&info=Image%20size%3Aw%3A6000%2C%20h%3A4000.";
		EXPECT_EQ(0u, address.find(start)) << address;
		size_t const os = address.find("&os=Linux");
		EXPECT_NE(std::string::npos, os);
		// No raw space or line break may remain anywhere in the address.
		EXPECT_EQ(std::string::npos, address.find_first_of(" \r\n"));
		// The product parameter appears only once.
		EXPECT_EQ(std::string::npos, address.find("&prod=", 1));
	});
}

TEST(ErrorReport, AFailedBrowserLaunchIsToldToTheUser)
{
	Document document(10, 10, kWPModeGrey);
	TestHost host(document);
	// With the opener set to "false" the launch fails; the report answers with exactly one stop
	// alert naming the support address.
	ScopedEnvironmentVariable opener("WENDALE_URL_OPENER", "false");
	Windowing::ScriptedBackend alerts;
	CallPublished(host, [](FilterRecord&) { XBugReport(XExceptionWithString("x")).SendErrorReport(); });
	ASSERT_EQ(1u, Windowing::Alerts().size());
	EXPECT_EQ(kAlertStopAlert, Windowing::Alerts()[0].type);
	EXPECT_EQ("Error opening browser", Windowing::Alerts()[0].title);
	EXPECT_EQ(std::string("Sorry! Couldn't open browser. Please email ") + XMakerAddresses::kSupportEmail + ".",
			  Windowing::Alerts()[0].message);
}

TEST_F(SharedDialogs, TheErrorReportShowsPrivacyAndSendsOnlyWhenAsked)
{
	struct Case
	{
		// Four-letter command codes plus their NUL.
		char const press[5];
		bool sent;
	} const cases[] = {{"DONT", false}, {"SEND", true}};
	for (Case const& c : cases)
	{
		// Records any address it is asked to open instead of launching a browser.
		RecordingURLOpener browser(0);
		std::string report;
		// The script reads the report text, presses PRIV, checks that the dialog stays open behind
		// the privacy alert, and then presses the case's button.
		_backend.Script({[&] {
			report = Control("ErrorReport", 3)->text;
			Input::Command(Window("ErrorReport"), Code("PRIV"));
			EXPECT_TRUE(Window("ErrorReport")->visible);
			Input::Command(Window("ErrorReport"), Code(c.press));
		}});
		Descriptor failing;
		failing.Set(MakeKey("neG0"), 1.0);
		// Makes the failing negative fail with an assertion, so the report's text is expected to
		// mention it.
		failing.Set(MakeKey("neG1"), static_cast<int32_t>(FailingNegativeParameters::kFailedAssertion));
		HostOptions options;
		// Playing without a dialog leaves the error report as the only window the script can meet.
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = failing;
		Document image(10, 10, kWPModeGrey);
		HostStandin run(image, options);
		EXPECT_EQ(kWPErrorReported, run.Run(*Negative())) << c.press;
		EXPECT_NE(std::string::npos, report.find("An assertion failed.")) << c.press;
		ASSERT_FALSE(Alerts().empty());
		Alert const& privacy = Alerts().back();
		EXPECT_EQ(kAlertNoteAlert, privacy.type);
		EXPECT_EQ("Privacy Information", privacy.title);
		EXPECT_EQ(XBugReportDialog::GetPrivacyStatement(), privacy.message);
		EXPECT_NE(std::string::npos, privacy.message.find("will be be sent, except"));
		// A "bugreport" address is opened only after SEND.
		EXPECT_EQ(c.sent, browser.GetRecord().find("bugreport") != std::string::npos) << c.press;
		// Either button closes the report's window.
		EXPECT_TRUE(Windows().empty());
	}
}
