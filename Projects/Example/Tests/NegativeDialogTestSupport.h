#pragma once

// What the example dialog's tests share: the running dialog and its window,
// and the check of a pane's pixels against the document.
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "HostDocument.h"
#include "NegativeDialog.h"
#include "WindowingCore.h"
#include "XPSPlugin.h"

namespace Wendale::TestSupport
{
	using Wendale::HostStandin::Document;

	inline WindowRef Window()
	{
		return Windowing::FindWindow("Negative V2");
	}

	inline ControlRef Control(int id)
	{
		return Windowing::FindControl(Window(), id);
	}

	inline NegativeDialog& Dialog()
	{
		return dynamic_cast<NegativeDialog&>(XPSPlugin::GetPlugin().GetPluginDialog());
	}

	inline XPSProxy const& Before()
	{
		return Dialog().GetProxies()[0];
	}

	inline XPSProxy const& After()
	{
		return Dialog().GetProxies()[1];
	}

	// The value the filter makes of a sample at an amount.
	inline std::function<unsigned(unsigned)> Negated(float amount)
	{
		return [amount](unsigned v) {
			float const x = static_cast<float>(v);
			return static_cast<unsigned>(x + amount * (255.0f - 2.0f * x) + 0.5f);
		};
	}

	inline unsigned Unchanged(unsigned v)
	{
		return v;
	}

	// Every pixel of the pane against the document pixel under it, through f.
	// At level L < 0 the pane shows every 2^-L-th pixel; at L > 0 each pixel as
	// a 2^L block; outside the image (at the level) black.
	inline void ExpectPaneShowsIn(Document const& document, XPSProxy const& pane,
								  std::function<unsigned(unsigned)> const& f,
								  std::function<Windowing::RGB8(int x, int y)> const& window, char const* what)
	{
		XPSProxy::XBounds const shown = pane.GetProxyBoundsAtProxyLevel();
		XPSProxy::XBounds const client = pane.GetBoundsInClient();
		int const level = pane.GetProxyLevel();
		int const step = level < 0 ? 1 << -level : 1;
		int const block = level > 0 ? 1 << level : 1;
		int const width = document.Width() / step, height = document.Height() / step;
		int mismatches = 0;
		std::ostringstream first;
		for (int j = 0; j < client.GetExtents()[1]; ++j)
			for (int i = 0; i < client.GetExtents()[0]; ++i)
			{
				int const x = shown.GetLeft()[0] + i, y = shown.GetLeft()[1] + j;
				int const cx = x >= 0 ? x / block : -1, cy = y >= 0 ? y / block : -1;
				bool const inside = cx >= 0 && cy >= 0 && cx < width && cy < height;
				Windowing::RGB8 expected;
				if (inside)
				{
					int const c = document.ColourPlanes();
					expected.red = static_cast<UInt8>(f(document.Get(cx * step, cy * step, 0)));
					expected.green = static_cast<UInt8>(f(document.Get(cx * step, cy * step, c > 1 ? 1 : 0)));
					expected.blue = static_cast<UInt8>(f(document.Get(cx * step, cy * step, c > 1 ? 2 : 0)));
				}
				Windowing::RGB8 const actual = window(client.GetLeft()[0] + i, client.GetLeft()[1] + j);
				if (!(actual == expected) && mismatches++ == 0)
					first << " first at pane pixel (" << i << ", " << j << "): " << int(actual.red) << ","
						  << int(actual.green) << "," << int(actual.blue) << " instead of " << int(expected.red) << ","
						  << int(expected.green) << "," << int(expected.blue);
			}
		EXPECT_EQ(0, mismatches) << what << " at level " << level << first.str();
	}

}
