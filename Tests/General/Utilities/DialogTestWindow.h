#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "MNIBLoader.h"
#include "ScriptedBackend.h"
#include "XDialog.h"

namespace Wendale::TestSupport
{

	// A dialog over the test window with every control kind: 'OK  ' ends it with
	// OK, other commands go to the test's function.
	class TestDialog : public XDialog
	{
	public:
		bool DoUISelf() override
		{
			MNIBLoader const loader(nullptr, "TestWindows");
			OpaqueWindowPtr* const window = loader.GetWindow("Every Control");
			static EventTypeSpec const commands[] = {{kEventClassCommand, kEventCommandProcess}};
			RunDialogWindow(window, commands, 1, [this, window] {
				FinishDialogInitialisation(window);
				if (initialise)
					initialise();
			});
			return ok;
		}

		OSStatus DialogEventHandler(EventHandlerCallRef, EventRef event) override
		{
			UInt32 const command = GetCommandOfEvent(event);
			if (command == MakeFourCharCode("OK  "))
			{
				ok = true;
				EndPlatformDialog(true);
				return noErr;
			}
			return onCommand ? onCommand(command) : eventNotHandledErr;
		}

		std::function<void()> initialise;
		std::function<OSStatus(UInt32)> onCommand;
		bool ok = false;
	};

	// A scripted session over the test descriptions that fails on toolbox misuse.
	class DialogTest : public ::testing::Test
	{
	protected:
		DialogTest() { Windowing::SetDescriptionFolder(DIALOG_TEST_DESCRIPTIONS); }
		~DialogTest() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// The running dialog's window.
		static WindowRef Window() { return Windowing::FindWindow("Every Control"); }
		static ControlRef Control(int id) { return Windowing::FindControl(Window(), id); }

		Windowing::ScriptedBackend _backend;
	};

}
