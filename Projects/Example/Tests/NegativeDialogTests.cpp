// The example filter's dialog as a person uses it, over the scripted windowing
// backend: the filter is linked into the test and run by the host stand-in,
// whose display-pixels callback paints the panes into the window's port.
// Every pane check compares each pixel of the pane with the document pixel it
// must show (or black outside the image).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "GradientDocument.h"
#include "HostStandin.h"
#include "LinkedProduct.h"
#include "NegativeDialog.h"
#include "NegativeDialogTestSupport.h"
#include "ParameterDescriptions.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowLimitsExpectation.h"
#include "WindowingInput.h"
#include "XPSPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
namespace Input = Windowing::Input;

namespace
{
	// No handler knows this command, so the dialog must answer eventNotHandledErr.
	UInt32 const kUnknownCommand = MakeFourCharCode("ABCD");

	Point At(int x, int y)
	{
		// Point stores the vertical coordinate first, so the arguments are swapped: At(100, 90) is
		// x 100, y 90.
		return Point{static_cast<SInt16>(y), static_cast<SInt16>(x)};
	}

	void ExpectPaneShows(Document const& document, XPSProxy const& pane, std::function<unsigned(unsigned)> const& f,
						 char const* what)
	{
		// The scripted backend paints into the window's surface, so the pane check reads the
		// surface's pixels.
		Windowing::PortImage const& port = Window()->surface;
		ExpectPaneShowsIn(
			document, pane, f, [&port](int x, int y) { return port.At(x, y); }, what);
	}

	class NegativeDialogRun : public ::testing::Test
	{
	protected:
		// One settings folder for the whole program, emptied for each test: the
		// window-size store finds its file once per process.
		NegativeDialogRun()
			: _settings(Settings()), _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str())
		{
			// The static folder outlives each test, so the product's folder is removed; each test
			// then starts with no stored settings and no stored window size.
			std::filesystem::remove_all(SettingsFolder());
			// The dialog's window description comes from the example's resource folder; the
			// destructor resets it.
			Windowing::SetDescriptionFolder(NEGATIVE_RESOURCES_DIR);
		}
		~NegativeDialogRun() override
		{
			// Any windowing rule broken during the test is reported once the test is over.
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// One filter run with the dialog, the steps acting in its modal loop.
		short Run(Document& document, std::deque<Windowing::ScriptedBackend::Step> steps)
		{
			// The previous host is destroyed before the new one is built, so two hosts never exist
			// at once.
			_host.reset();
			_host = std::make_unique<TestHost>(document);
			// The steps run in order, one per pass of the dialog's modal loop. The last step must
			// close the dialog.
			_backend.Script(std::move(steps));
			// The filter is linked into the test binary, so the product is taken from the linked
			// properties rather than a bundle.
			short const result = _host->Run(*GetLinkedProduct(NEGATIVE_FILTER_PROPERTIES));
			EXPECT_TRUE(_host->Problems().empty()) << ::testing::PrintToString(_host->Problems());
			// A dialog that closed early leaves steps unrun, which fails here.
			EXPECT_EQ(0u, _backend.StepsLeft());
			return result;
		}

		// Each computed preview takes a buffer from the host.
		int Computations() const { return _host->Buffers().allocations; }
		// The stored files live under this suite folder and product folder inside the preferences
		// folder.
		std::string SettingsFolder() const { return _settings.GetPath() + "/Wendale V2/Negative V2"; }
		static bool Exists(std::string const& path) { return std::ifstream(path).good(); }

		static ScopedTemporaryFolder& Settings()
		{
			static ScopedTemporaryFolder folder;
			return folder;
		}

		ScopedTemporaryFolder& _settings;
		ScopedEnvironmentVariable _preferences;
		Windowing::ScriptedBackend _backend;
		std::unique_ptr<TestHost> _host;
	};
}

TEST_F(NegativeDialogRun, OpensOnTheInputAndItsResultAndOKFiltersWithTheSettingsKept)
{
	struct
	{
		int16_t mode;
		int width, height;
	} const cases[] = {{kWPModeGrey, 600, 400}, {kWPModeRGB, 300, 500}};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
		Document document = GradientDocument(c.width, c.height, c.mode);
		Document const original = document;
		short const result =
			Run(document, {[&] {
					// Item 4 is the zoom text, 5 and 6 are zoom in and zoom out, 11 is the amount
					// slider at its full 1000, and 16 is that slider's percentage text.
					EXPECT_EQ("100%", Control(4)->text);
					EXPECT_TRUE(Control(5)->active);
					EXPECT_TRUE(Control(6)->active);
					EXPECT_EQ(1000, Control(11)->value);
					EXPECT_EQ("100%", Control(16)->text);
					// Centred on the image at full size.
					XPSProxy::XBounds const shown = Before().GetProxyBoundsAtProxyLevel();
					XPSProxy::XVector const pane = shown.GetExtents();
					// The view is centred. For a 600 x 400 image, the pane's left corner is at
					// ((600 - w) / 2, (400 - h) / 2), where w x h is the pane's size.
					EXPECT_EQ(MakeVector((c.width - pane[0]) / 2, (c.height - pane[1]) / 2), shown.GetLeft());
					ExpectPaneShows(original, Before(), Unchanged, "before");
					ExpectPaneShows(original, After(), Negated(1.0f), "after");
					EXPECT_EQ(kThemeArrowCursor, Windowing::CurrentCursor());
					// Item 1 is OK.
					Input::Click(Control(1));
				}});
		ASSERT_EQ(kWPNoError, result);
		// At amount 1, Negated turns v into v + (255 - 2v) + 0.5, truncated, which is 255 - v.
		EXPECT_EQ(Negated(1.0f)(original.Get(7, 9, 0)), document.Get(7, 9, 0));
		// OK stores both the parameters and the window size, and the host records a descriptor for
		// replay.
		EXPECT_TRUE(Exists(SettingsFolder() + "/Negative V2"));
		EXPECT_TRUE(Exists(SettingsFolder() + "/Negative V2 WindowSize"));
		ASSERT_TRUE(_host->RecordedDescriptor().has_value());
	}
}

TEST_F(NegativeDialogRun, TheSliderComputesWhenLetGoAndOKKeepsItsAmount)
{
	Document document = GradientDocument(400, 400, kWPModeRGB);
	Document const original = document;
	short const result = Run(document, {[&] {
											// The slider moves through 700 to 250 and is let go.
											// 250 of 1000 shows as 25%, and letting go computes
											// the result at 0.25.
											Input::TrackSlider(Control(11), {700, 250});
											EXPECT_EQ("25%", Control(16)->text);
											ExpectPaneShows(original, After(), Negated(0.25f), "after release");
											// Held: the text follows, the result waits.
											Input::TrackSlider(Control(11), {500, 900}, false);
											EXPECT_EQ("90%", Control(16)->text);
											ExpectPaneShows(original, After(), Negated(0.25f), "while held");
											// Item 8 is Preview, which computes the result at the
											// held 0.9.
											Input::Click(Control(8));
											ExpectPaneShows(original, After(), Negated(0.9f), "after Preview");
											ExpectPaneShows(original, Before(), Unchanged, "before");
										},
										[] { Input::Return(Window()); }});
	ASSERT_EQ(kWPNoError, result);
	EXPECT_EQ(Negated(0.9f)(original.Get(120, 33, 1)), document.Get(120, 33, 1));
	// The amount is recorded as a double under key neG0: 900 / 1000 gives 0.9.
	Descriptor::Value const* amount = _host->RecordedDescriptor()->Find(MakeKey("neG0"));
	ASSERT_NE(nullptr, amount);
	EXPECT_NEAR(0.9, std::get<double>(*amount), 1e-6);
	std::ifstream stored(SettingsFolder() + "/Negative V2");
	std::stringstream text;
	text << stored.rdbuf();
	// The stored settings are text, with parameter 0 written as 0:0.9.
	EXPECT_NE(std::string::npos, text.str().find("0:0.9")) << text.str();
}

TEST_F(NegativeDialogRun, CancelLeavesTheImageAndTheSettingsButKeepsTheWindowSize)
{
	Document document = GradientDocument(300, 300, kWPModeGrey);
	Document const original = document;
	// The slider is moved to 100, then Escape cancels.
	short const result =
		Run(document, {[] { Input::TrackSlider(Control(11), {100}); }, [] { Input::Escape(Window()); }});
	EXPECT_EQ(kWPUserCancelled, result);
	EXPECT_EQ(original.Get(17, 200, 0), document.Get(17, 200, 0));
	// Cancel stores no parameters, yet the window size is still stored.
	EXPECT_FALSE(Exists(SettingsFolder() + "/Negative V2"));
	EXPECT_TRUE(Exists(SettingsFolder() + "/Negative V2 WindowSize"));
}

TEST_F(NegativeDialogRun, ZoomRunsBetweenTheSmallestFittingLevelAnd800Percent)
{
	// 2000 x 1000 in a 225 x 290 pane fits only at 1/8.
	Document document = GradientDocument(2000, 1000, kWPModeGrey);
	// Button 6 zooms out and 5 zooms in. Zooming out stops at 1/8, shown truncated as 12%, where
	// zoom out turns inactive; zooming in stops at 800%, where zoom in turns inactive.
	struct Step
	{
		int button;
		char const* text;
		bool inActive, outActive;
	} const steps[] = {
		{6, "50%", true, true},   {6, "25%", true, true},  {6, "12%", true, false}, {5, "25%", true, true},
		{5, "50%", true, true},   {5, "100%", true, true}, {5, "200%", true, true}, {5, "400%", true, true},
		{5, "800%", false, true}, {6, "400%", true, true},
	};
	short const result = Run(document, {[&] {
											for (Step const& s : steps)
											{
												SCOPED_TRACE(s.text);
												Input::Click(Control(s.button));
												EXPECT_EQ(s.text, Control(4)->text);
												EXPECT_EQ(s.inActive, Control(5)->active);
												EXPECT_EQ(s.outActive, Control(6)->active);
												// Both panes always share one level.
												EXPECT_EQ(Before().GetProxyLevel(), After().GetProxyLevel());
												ExpectPaneShows(document, Before(), Unchanged, "before");
												ExpectPaneShows(document, After(), Negated(1.0f), "after");
											}
											// Nothing can zoom in at 800%: no level changes, but the
											// previews are computed again.
											Input::Click(Control(5));
											// The disabled button cannot be clicked, so ZoomIn is
											// called directly. Level 3 is 2^3 = 800%.
											int const computations = Computations();
											Dialog().ZoomIn();
											EXPECT_EQ(3, Dialog().GetZoomLevel());
											EXPECT_EQ("800%", Control(4)->text);
											// Computations counts the host buffers taken, so a
											// higher count means the previews were computed again.
											EXPECT_GT(Computations(), computations);
										},
										[] { Input::Escape(Window()); }});
	EXPECT_EQ(kWPUserCancelled, result);
}

TEST_F(NegativeDialogRun, DraggingMovesBothPanesWithTheHandCursors)
{
	Document document = GradientDocument(900, 700, kWPModeGrey);
	Run(document, {[&] {
			XPSProxy::XCentre const start = Before().GetProxyCentreAtLevel0();
			// Over a pane with no button pressed the open hand shows; pressing the button turns it
			// into the closed hand.
			Input::Mouse(Window(), kEventMouseMoved, At(100, 100));
			EXPECT_EQ(kThemeOpenHandCursor, Windowing::CurrentCursor());
			Input::Mouse(Window(), kEventMouseDown, At(100, 100));
			EXPECT_EQ(kThemeClosedHandCursor, Windowing::CurrentCursor());
			int const computations = Computations();
			// The pointer moves by (-20, -10) from (100, 100), and the image follows it, so the
			// level-0 centre moves by (20, 10).
			Input::Mouse(Window(), kEventMouseDragged, At(80, 90));
			// The image follows the pointer; both panes show the same place.
			EXPECT_EQ(start + MakeVector(20.0f, 10.0f), Before().GetProxyCentreAtLevel0());
			EXPECT_EQ(Before().GetProxyCentreAtLevel0(), After().GetProxyCentreAtLevel0());
			ExpectPaneShows(document, Before(), Unchanged, "before, while dragging");
			// A second press does not start another drag: the motion still
			// counts from the last point of the first.
			Input::Mouse(Window(), kEventMouseDown, At(300, 100));
			Input::Mouse(Window(), kEventMouseDragged, At(290, 100));
			// Counting from (80, 90) to (290, 100), the pointer moves (210, 10). The centre
			// therefore goes from start + (20, 10) to start + (-190, 0).
			XPSProxy::XCentre const moved = start + MakeVector(-190.0f, 0.0f);
			EXPECT_EQ(moved, Before().GetProxyCentreAtLevel0());
			Input::Mouse(Window(), kEventMouseUp, At(290, 100));
			// Letting go computes the result again.
			EXPECT_GT(Computations(), computations);
			ExpectPaneShows(document, After(), Negated(1.0f), "after, once let go");
			EXPECT_EQ(kThemeOpenHandCursor, Windowing::CurrentCursor());
			// Outside every pane: no drag, the arrow.
			Input::Mouse(Window(), kEventMouseMoved, At(240, 150));
			EXPECT_EQ(kThemeArrowCursor, Windowing::CurrentCursor());
			Input::Mouse(Window(), kEventMouseDown, At(240, 150));
			Input::Mouse(Window(), kEventMouseDragged, At(200, 150));
			// A drag begun outside the panes leaves the centre where it was.
			EXPECT_EQ(moved, Before().GetProxyCentreAtLevel0());
			Input::Mouse(Window(), kEventMouseUp, At(200, 150));
			Input::Escape(Window());
		}});
}

TEST_F(NegativeDialogRun, ASmallImageIsFramedInBlackAndCannotBeDragged)
{
	Document document = GradientDocument(50, 40, kWPModeRGB);
	Run(document, {[&] {
			// A 50 x 40 image already fits at 100%, so zoom out is inactive from the start.
			EXPECT_FALSE(Control(6)->active);
			ExpectPaneShows(document, Before(), Unchanged, "before");
			Input::Click(Control(5));
			Input::Click(Control(5));
			// Two steps from 100% give 400%, where the image is 200 x 160 on screen.
			EXPECT_EQ("400%", Control(4)->text);
			ExpectPaneShows(document, Before(), Unchanged, "before");
			ExpectPaneShows(document, After(), Negated(1.0f), "after");
			EXPECT_EQ(Windowing::RGB8{}, Window()->surface.At(12, 12));
			XPSProxy::XCentre const centre = Before().GetProxyCentreAtLevel0();
			Input::Mouse(Window(), kEventMouseDown, At(100, 100));
			Input::Mouse(Window(), kEventMouseDragged, At(150, 140));
			Input::Mouse(Window(), kEventMouseUp, At(150, 140));
			// An image that fits inside the pane does not move when dragged.
			EXPECT_EQ(centre, Before().GetProxyCentreAtLevel0());
			Input::Escape(Window());
		}});
}

TEST_F(NegativeDialogRun, TheBeforePaneIsReadAgainAtANewLevelOverTheSameRectangle)
{
	// Dragged to the top-left corner, the shown rectangle is the same at full
	// size and at 1/2: only the level tells the cached input is stale.
	Document document = GradientDocument(2000, 2000, kWPModeGrey);
	Run(document, {[&] {
			Input::Mouse(Window(), kEventMouseDown, At(100, 100));
			// Dragging far past the corner stops the view at the image's top-left, (0, 0).
			Input::Mouse(Window(), kEventMouseDragged, At(3000, 3000));
			Input::Mouse(Window(), kEventMouseUp, At(3000, 3000));
			XPSProxy::XBounds const full = Before().GetProxyBoundsAtProxyLevel();
			EXPECT_EQ(MakeVector(0, 0), full.GetLeft());
			Input::Click(Control(6));
			// After zooming out to 1/2, the bounds at the proxy level are still those seen at full
			// size.
			EXPECT_EQ(full, Before().GetProxyBoundsAtProxyLevel());
			ExpectPaneShows(document, Before(), Unchanged, "before at 1/2");
			ExpectPaneShows(document, After(), Negated(1.0f), "after at 1/2");
			Input::Escape(Window());
		}});
}

TEST_F(NegativeDialogRun, AResizeMovesThePanesAndTheNextOpenHasTheSameSize)
{
	Document document = GradientDocument(1200, 900, kWPModeGrey);
	Run(document, {[&] {
			ExpectWindowLimits(Window(), 480, 420, 1000, 800);
			// Moving the window computes nothing.
			int const computations = Computations();
			// Moving the window must not increase the computation count.
			Input::UserMove(Window(), 200, 150);
			EXPECT_EQ(computations, Computations());
			// After the resize to 680 x 520, the result pane (item 13) ends at right 670 and
			// bottom 400. The pane's client bounds must match the control's bounds exactly.
			Input::UserResize(Window(), 680, 520, 2);
			Rect bounds;
			GetControlBounds(Control(13), &bounds);
			EXPECT_EQ(670, bounds.right);
			EXPECT_EQ(400, bounds.bottom);
			EXPECT_EQ(MakeVector(bounds.left, bounds.top), After().GetBoundsInClient().GetLeft());
			EXPECT_EQ(MakeVector(bounds.right, bounds.bottom), After().GetBoundsInClient().GetRight());
			ExpectPaneShows(document, Before(), Unchanged, "before");
			ExpectPaneShows(document, After(), Negated(1.0f), "after");
			Input::Return(Window());
		}});
	// The second run must open at the size stored by the first.
	Run(document, {[] {
			EXPECT_EQ(680, Window()->surface.width);
			EXPECT_EQ(520, Window()->surface.height);
			Input::Escape(Window());
		}});
}

TEST_F(NegativeDialogRun, CommandsAndEditBoxes)
{
	Document document = GradientDocument(300, 300, kWPModeGrey);
	Run(document, {[] {
			EXPECT_EQ(eventNotHandledErr, Input::Command(Window(), kUnknownCommand));
			// PROC is a known command, so it is handled with noErr.
			EXPECT_EQ(noErr, Input::Command(Window(), MakeFourCharCode("PROC")));
			// Item 7 takes floats with one decimal (2.54 shows as 2.5), integers, and the status
			// text.
			Dialog().SetEditBoxWithFloat(7, 2.54f);
			EXPECT_EQ("2.5", Control(7)->text);
			Dialog().SetEditBoxWithInt(7, -3);
			EXPECT_EQ("-3", Control(7)->text);
			Dialog().SetStatusBarText("Ready");
			EXPECT_EQ("Ready", Control(7)->text);
			// A stepper moves a slider by 10 within 0..1000, or not at all.
			XDialogSlider slider;
			slider.FinishCreateSlider(Window(), 11, 0, 1000, 0, 0, nullptr, false);
			struct
			{
				int from, delta, to;
			} const cases[] = {{500, 1, 510}, {500, -2, 480}, {995, 1, 995}, {5, -1, 5}, {990, 1, 1000}};
			for (auto const& c : cases)
			{
				slider.SetPos(c.from);
				EXPECT_EQ(c.to, Dialog().GetValueAfterUpDownControl(slider, 0, c.delta)) << c.from;
				EXPECT_EQ(c.to, slider.GetPos()) << c.from;
			}
			Input::Escape(Window());
		}});
}

// What 'filterhost help' says of the dialog, against the dialog.
TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheWindow)
{
	// Every label named in the filter's parameter descriptions must appear in the window
	// description file.
	ExpectDialogLabelsInTheWindow(NEGATIVE_FILTER_PROPERTIES, NEGATIVE_RESOURCES_DIR "/Negative V2.wdesc.xml");
}
