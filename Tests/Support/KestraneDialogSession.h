// A scripted windowing session for runs of the focus-correction filter's
// dialog: the window descriptions of its resources, the camera list and the
// last-used camera read afresh before and after, and toolbox misuse failing
// the test.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "ScriptedBackend.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XKnownCameraCollection.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

class KestraneDialogSession
{
public:
	explicit KestraneDialogSession(std::string const& resources)
	{
		Windowing::SetDescriptionFolder(resources);
		ForgetCameras();
	}
	~KestraneDialogSession()
	{
		EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
		Windowing::SetDescriptionFolder("");
		ForgetCameras();
	}
	KestraneDialogSession(KestraneDialogSession const&) = delete;
	KestraneDialogSession& operator=(KestraneDialogSession const&) = delete;

	// The next use reads the camera list and the last-used camera again.
	static void ForgetCameras()
	{
		XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
		XKnownCameraCollection::ForgetInstance();
	}

	// The dialog's window and its controls.
	static WindowRef Window() { return Windowing::FindWindow("Kestrane V2"); }
	static ControlRef Control(int id) { return Windowing::FindControl(Window(), id); }
	static bool Enabled(int id) { return Control(id)->active; }
	static std::string Text(int id) { return Control(id)->text; }
	static void OK() { Windowing::Input::Return(Window()); }
	static void Cancel() { Windowing::Input::Escape(Window()); }

	Windowing::ScriptedBackend backend;
};
