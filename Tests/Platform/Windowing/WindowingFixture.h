/*
 * Base fixture for toolbox tests over the scripted backend. Each test reads windows from the test
 * description folder and fails if the toolbox recorded any misuse. Helpers make strings and open
 * windows, and _backend holds the scripted backend for the life of the test.
 */
#pragma once

#include <gtest/gtest.h>

#include "Carbon.h"
#include "ScriptedBackend.h"

namespace Wendale::TestSupport
{

	// A scripted windowing session over the test descriptions; a test fails when
	// the toolbox saw misuse.
	class WindowingTest : public ::testing::Test
	{
	protected:
		WindowingTest() { Windowing::SetDescriptionFolder(WINDOWING_TEST_DESCRIPTIONS); }
		~WindowingTest() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		static CFStringRef String(char const* text)
		{
			return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
		}

		// When the description file fails to load, no window is made and the WindowRef returned
		// stays null.
		WindowRef Open(char const* name = "Every Control", char const* file = "TestWindows")
		{
			IBNibRef nib = nullptr;
			CFStringRef const fileName = String(file);
			CFStringRef const windowName = String(name);
			WindowRef window = nullptr;
			EXPECT_EQ(noErr, CreateNibReferenceWithCFBundle(nullptr, fileName, &nib));
			if (nib != nullptr)
			{
				EXPECT_EQ(noErr, CreateWindowFromNib(nib, windowName, &window));
			}
			DisposeNibReference(nib);
			CFRelease(fileName);
			CFRelease(windowName);
			return window;
		}

		Windowing::ScriptedBackend _backend;
	};

	inline constexpr OSType Code(char const (&code)[5])
	{
		return MakeFourCharCode(code);
	}

}
