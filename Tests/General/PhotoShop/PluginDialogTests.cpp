// The filter dialog framework's failure paths and event answers, on the example
// filter's dialog with probes: what a product's initialisation, its control
// action procedures and its own commands throw, the size events before the
// dialog is ready, and the plug-in's one current dialog.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "GradientDocument.h"
#include "HostStandin.h"
#include "LinkedProduct.h"
#include "NegativeDialog.h"
#include "NegativeFilter.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingInput.h"
#include "XException.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
namespace Input = Windowing::Input;

namespace
{
	// The only command that ProbeDialog answers itself, and then only while onCommand is set.
	UInt32 const kProbeCommand = MakeFourCharCode("PRBE");

	// The probes: what the dialog does where a product has its own code.
	std::function<void()> onInitialise;
	// These probes are globals that persist between tests, so the fixture and each case clear them
	// before use.
	std::function<void()> onAction;
	std::function<void()> onCommand;

	class ProbeDialog : public NegativeDialog
	{
	public:
		void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override
		{
			// The base dialog finishes first, so a throwing probe fails only after the window has
			// been built.
			NegativeDialog::FinishPluginInitialisation(window, pointer);
			if (onInitialise)
				onInitialise();
		}
		void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override
		{
			// The stepper is linked to the amount text and its action before the base installs its
			// handlers.
			_stepper.FinishCreate(window, NegativeDialog::kAmountText);
			LinkStepperToAction(_stepper, &ProbeDialog::Action);
			NegativeDialog::InstallEventHandlers(window, procedure);
		}
		OSStatus DoPluginSpecificEventHandling(HICommand const& command, void* dialog) override
		{
			// Any other command, or the probe command with no probe set, goes to the base handler.
			if (command.commandID != kProbeCommand || !onCommand)
				return MPSPluginDialog::DoPluginSpecificEventHandling(command, dialog);
			onCommand();
			return noErr;
		}

	private:
		static void Action(ControlRef, ControlPartCode)
		{
			// The static procedure runs the probe through RunControlAction, so whatever it throws
			// follows the framework's control-action path.
			RunControlAction([](MPSPluginDialog&) { onAction(); });
		}

		XDialogItem _stepper;
	};

	class ProbePlugin : public NegativePlugin
	{
	public:
		boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override
		{
			// This is why the plug-in under test uses ProbeDialog.
			return boost::shared_ptr<XPSPluginDialog>(new ProbeDialog);
		}
	};

	WindowRef Window()
	{
		return Windowing::FindWindow("Negative V2");
	}

	ControlRef Control(int id)
	{
		return Windowing::FindControl(Window(), id);
	}

	XPSPluginDialog& Dialog()
	{
		return XPSPlugin::GetPlugin().GetPluginDialog();
	}

	class PluginDialog : public ::testing::Test
	{
	protected:
		// _settings is declared before _preferences, so the temporary folder exists before its
		// path is placed in the environment variable.
		PluginDialog() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str())
		{
			Windowing::SetDescriptionFolder(NEGATIVE_RESOURCES_DIR);
			onInitialise = onAction = onCommand = nullptr;
		}
		~PluginDialog() override
		{
			// Every test must leave the windowing layer with no recorded violations.
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		short Run(std::deque<Windowing::ScriptedBackend::Step> steps)
		{
			// A fresh host is built over _document for each run, and the scripted steps play while
			// the dialog runs.
			TestHost host(_document);
			_backend.Script(std::move(steps));
			short const result = host.Run(*GetLinkedProduct(NEGATIVE_FILTER_PROPERTIES));
			EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
			// The allocation count of this run is kept so a test can read it afterwards.
			_computations = host.Buffers().allocations;
			return result;
		}

		bool WindowSizeSaved() const
		{
			return std::ifstream(_settings.GetPath() + "/Wendale V2/Negative V2/Negative V2 WindowSize").good();
		}

		// The message of the one alert the plug-in showed, or empty.
		static std::string AlertShown()
		{
			return Windowing::Alerts().size() == 1 ? Windowing::Alerts()[0].message : "";
		}

		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
		Windowing::ScriptedBackend _backend;
		Document _document = GradientDocument(400, 300, kWPModeRGB);
		int _computations = 0;
	};
}

// The test program supplies the plug-in factory, so GetPlugin() returns a ProbePlugin.
boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new ProbePlugin);
}

TEST_F(PluginDialog, WhatTheProductThrowsEndsTheDialogAndReachesTheUser)
{
	struct Case
	{
		char const* where;
		std::function<void()>* probe;
		std::deque<Windowing::ScriptedBackend::Step> steps;
	};
	Case const cases[] = {
		{"initialisation", &onInitialise, {}},
		{"a control action", &onAction, {[] { Input::PressArrow(Control(NegativeDialog::kAmountText), 20); }}},
		{"a command", &onCommand, {[] { Input::Command(Window(), kProbeCommand); }}},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.where);
		Windowing::Reset();
		// Only this case's probe is set to throw, because the loop reuses one fixture.
		onInitialise = onAction = onCommand = nullptr;
		*c.probe = [] { throw std::runtime_error("the probe failed"); };
		Document const original = _document;
		// Wherever the throw happens, the run returns kWPErrorReported, shows the message in an
		// alert, closes every window, leaves no loop running and leaves the pixels unchanged.
		EXPECT_EQ(kWPErrorReported, Run(c.steps));
		EXPECT_NE(std::string::npos, AlertShown().find("the probe failed")) << AlertShown();
		EXPECT_TRUE(Windowing::Windows().empty());
		EXPECT_EQ(0, Windowing::LoopDepth());
		EXPECT_EQ(original.Get(3, 4, 0), _document.Get(3, 4, 0));
		// The window's rectangle is kept however the dialog ended.
		EXPECT_TRUE(WindowSizeSaved());
	}
}

TEST_F(PluginDialog, CommandAnswers)
{
	onCommand = [] {};
	Run({[] {
		struct
		{
			UInt32 command;
			OSStatus answer;
		} const cases[] = {{MakeFourCharCode("PROC"), noErr},
						   {MakeFourCharCode("ZIN "), noErr},
						   {MakeFourCharCode("ZOUT"), noErr},
						   {kProbeCommand, noErr},
						   {MakeFourCharCode("ABCD"), eventNotHandledErr}};
		for (auto const& c : cases)
			EXPECT_EQ(c.answer, Input::Command(Window(), c.command)) << c.command;
		// Escape closes the dialog, so the run can return.
		Input::Escape(Window());
	}});
}

TEST_F(PluginDialog, BeforeItIsReadyTheSizeEventsAreLeftToTheToolbox)
{
	Run({[this] {
		// While the dialog is not ready, the size limits are not the dialog's own, and a resize
		// leaves both the pane's proxy bounds and the after-pane control unchanged.
		Dialog().SetReady(false);
		XPSProxy::XBounds const pane = Dialog().GetProxies()[1].GetBoundsInClient();
		Point minimum = {0, 0}, maximum = {0, 0};
		Input::SizeLimits(Window(), minimum, maximum);
		EXPECT_NE(480, minimum.h);
		Input::UserResize(Window(), 700, 500);
		EXPECT_EQ(pane, Dialog().GetProxies()[1].GetBoundsInClient());
		Rect bounds;
		GetControlBounds(Control(NegativeDialog::kAfterPane), &bounds);
		EXPECT_EQ(470, bounds.right);
		// The dialog is made ready again before Escape, so it can close normally.
		Dialog().SetReady(true);
		Input::Escape(Window());
	}});
}

TEST_F(PluginDialog, ThePluginHasOneCurrentDialog)
{
	ProbeDialog first, second;
	XPSPlugin& plugin = XPSPlugin::GetPlugin();
	{
		// While a lock holds the first dialog, locking a second one throws. Once the lock is gone,
		// there is no current dialog, so GetPluginDialog() throws.
		XPSPlugin::XDialogLock const lock(plugin, first);
		EXPECT_EQ(&first, &plugin.GetPluginDialog());
		EXPECT_THROW((XPSPlugin::XDialogLock{plugin, second}), XException);
	}
	EXPECT_THROW(plugin.GetPluginDialog(), XException);
}
