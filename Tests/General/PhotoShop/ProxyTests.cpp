// Preview panes: zoom limits, the centre's bounds, and what a pane draws
// through the host's display-pixels callback (into a screen of 8-bit grey).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XException.h"
#include "XPSPixelBuffer.h"
#include "XPSProxy.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRectInt<2, int> Box;

	Box MakeBox(int left, int top, int right, int bottom)
	{
		return XMathRect<2, int>(MakeVector(left, top), MakeVector(right, bottom));
	}

	// The host's screen: grey, 800 x 800, 77 where nothing was drawn.
	int const kScreen = 800;
	unsigned char const kUntouched = 77;

	unsigned char Pattern(int x, int y)
	{
		return static_cast<unsigned char>((x * 7 + y * 13) % 251 + 1);
	}

	// Each test runs inside a filter call on the host stand-in; what the panes draw
	// through its display-pixels callback is painted from its record of the calls.
	class Pane : public ::testing::Test
	{
	protected:
		Pane() : _screen(kScreen * kScreen, kUntouched) {}

		// Runs body inside a filter call on a grey document of w x h, whose filter
		// rectangle is the given one (the whole image when empty).
		void InCall(int w, int h, std::function<void(FilterRecord&)> const& body,
					Box const& filter = MakeBox(0, 0, 0, 0), HostOptions options = TestHostOptions())
		{
			_host.reset();
			_document = std::make_unique<Document>(w, h, kWPModeGrey);
			if (!filter.IsEmpty())
			{
				std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
				for (int y = filter.GetLeft()[1]; y < filter.GetRight()[1]; ++y)
					for (int x = filter.GetLeft()[0]; x < filter.GetRight()[0]; ++x)
						mask[static_cast<size_t>(y) * w + x] = 255;
				_document->SetSelection(mask);
			}
			_host = std::make_unique<TestHost>(*_document, options);
			_painted = 0;
			CallPublished(*_host, body);
			// Every display call was one the host can draw.
			EXPECT_TRUE(_host->Problems().empty()) << _host->Problems().front();
		}

		// A pane at (10, 20) of the given size over a whole image of w x h.
		static XPSProxy MakePane(int w, int h, int paneW = 500, int paneH = 500)
		{
			XPSProxy pane;
			pane.SetBoundsInClient(MakeBox(10, 20, 10 + paneW, 20 + paneH));
			pane.SetOriginalImageBounds(MakeBox(0, 0, w, h));
			return pane;
		}

		// A level-0 grey image holding Pattern.
		static XPSPixelBuffer Image(Box const& box)
		{
			XPSLockedPixelBuffer buffer(box, kWPModeGrey);
			XPSPixelMap map = buffer.GetPixelMap();
			for (int y = box.GetLeft()[1]; y < box.GetRight()[1]; ++y)
				for (int x = box.GetLeft()[0]; x < box.GetRight()[0]; ++x)
					static_cast<unsigned char*>(
						map.baseAddress)[(y - box.GetLeft()[1]) * map.rowBytes + (x - box.GetLeft()[0])] =
						Pattern(x, y);
			return buffer;
		}

		// The screen after every display call made so far.
		unsigned char At(int x, int y)
		{
			std::vector<DisplayCall> const& calls = _host->DisplayCalls();
			for (; _painted < calls.size(); ++_painted)
			{
				DisplayCall const& call = calls[_painted];
				VRect const& r = call.srcRect;
				for (int sy = r.top; sy < r.bottom; ++sy)
					for (int sx = r.left; sx < r.right; ++sx)
					{
						int const px = call.dstColumn + sx - r.left, py = call.dstRow + sy - r.top;
						if (px >= 0 && py >= 0 && px < kScreen && py < kScreen)
							_screen[py * kScreen + px] = call.pixels[(sy - r.top) * (r.right - r.left) + sx - r.left];
					}
			}
			return _screen[y * kScreen + x];
		}

		std::vector<unsigned char> _screen;
		std::size_t _painted = 0;
		std::unique_ptr<Document> _document;
		std::unique_ptr<TestHost> _host;
	};
}

TEST_F(Pane, TheMinimumLevelIsWhereTheImageFirstFitsAndLevelsAreClamped)
{
	// The levels follow the image bounds the pane is given, whatever the document.
	InCall(100, 100, [](FilterRecord&) {
		struct Case
		{
			int w, h, minimum;
		} const cases[] = {{4000, 3000, -3}, {2000, 1000, -2}, {1000, 1000, -1},  {1001, 400, -2},
						   {100, 100, 0},    {500, 500, 0},    {64000, 64000, -3}};
		for (Case const& c : cases)
		{
			XPSProxy pane = MakePane(c.w, c.h);
			EXPECT_EQ(c.minimum, pane.GetMinZoomLevel()) << c.w << " x " << c.h;
			pane.SetProxyLevel(5);
			EXPECT_EQ(3, pane.GetProxyLevel());
			EXPECT_TRUE(pane.CantZoomIn());
			pane.SetProxyLevel(-9);
			EXPECT_EQ(c.minimum, pane.GetProxyLevel());
			EXPECT_FALSE(pane.CanZoomOut());
			pane.ZoomInAndClamp();
			EXPECT_EQ(c.minimum + 1, pane.GetProxyLevel());
		}
	});
}

TEST_F(Pane, ItCentresOnTheFilterRectangleNotOnTheImage)
{
	InCall(
		2000, 2000,
		[](FilterRecord&) {
			XPSProxy pane;
			pane.SetBoundsInClient(MakeBox(0, 0, 500, 500));
			pane.SetOriginalImageBounds(MakeBox(0, 0, 2000, 2000));
			EXPECT_EQ(MakeVector(1500.0f, 1600.0f), pane.GetProxyCentreAtLevel0());
			EXPECT_EQ(MakeBox(1250, 1350, 1750, 1850), pane.GetProxyBoundsAtProxyLevel());
			// Near the corner the centre stops where the pane meets the image's edge.
			pane.TranslateAndClampProxyCentreAtProxyLevel(MakeVector(1000, 1000));
			EXPECT_EQ(MakeBox(1500, 1500, 2000, 2000), pane.GetProxyBoundsAtProxyLevel());
		},
		MakeBox(1200, 1400, 1800, 1800));
}

TEST_F(Pane, ASmallImageEnlargedStaysCentredInABlackFrameUntilItFillsThePane)
{
	InCall(100, 100, [this](FilterRecord&) {
		XPSProxy pane = MakePane(100, 100);
		pane.SetImageAndLevel(Image(MakeBox(0, 0, 100, 100)), 0);
		pane.SetProxyLevel(2);
		pane.TranslateAndClampProxyCentreAtProxyLevel(MakeVector(-300, 200));
		EXPECT_EQ(MakeVector(50.0f, 50.0f), pane.GetProxyCentreAtLevel0());
		pane.DrawToClient(nullptr);
		// 400 x 400 enlarged four times, a 50-pixel black frame, nothing outside the pane.
		for (int y = 0; y < kScreen; ++y)
			for (int x = 0; x < kScreen; ++x)
			{
				int const px = x - 10, py = y - 20;
				unsigned char expected = kUntouched;
				if (px >= 0 && py >= 0 && px < 500 && py < 500)
					expected = px >= 50 && py >= 50 && px < 450 && py < 450 ? Pattern((px - 50) / 4, (py - 50) / 4) : 0;
				ASSERT_EQ(expected, At(x, y)) << x << ", " << y;
			}

		// At level 3 the image fills the pane and its centre moves 150 pixels either way.
		pane.SetProxyLevel(3);
		pane.TranslateAndClampProxyCentreAtProxyLevel(MakeVector(1000, -1000));
		EXPECT_EQ(MakeVector(550.0f, 250.0f), pane.GetProxyCentreAtProxyLevel());
	});
}

TEST_F(Pane, MapsAreSubSampledEnlargedOrReducedToEightBitsForThePanesLevel)
{
	InCall(2000, 2000, [this](FilterRecord&) {
		XPSProxy pane = MakePane(2000, 2000);
		Box const whole = MakeBox(0, 0, 2000, 2000);
		pane.SetImageAndLevel(Image(whole), 0);

		// Level -2: every fourth pixel.
		pane.SetProxyLevel(-2);
		pane.DrawToClient(nullptr);
		for (int y = 0; y < 500; y += 7)
			for (int x = 0; x < 500; x += 7)
				ASSERT_EQ(Pattern(4 * x, 4 * y), At(10 + x, 20 + y)) << x << ", " << y;

		// Level 1: each pixel twice over, from a buffer no larger than the pane.
		pane.SetProxyLevel(1);
		pane.DrawToClient(nullptr);
		Box const shown = pane.GetProxyBoundsAtProxyLevel();
		EXPECT_EQ(MakeVector(500, 500), shown.GetExtents());
		for (int y = 0; y < 500; y += 3)
			for (int x = 0; x < 500; x += 3)
			{
				int const ix = (shown.GetLeft()[0] + x) / 2, iy = (shown.GetLeft()[1] + y) / 2;
				ASSERT_EQ(Pattern(ix, iy), At(10 + x, 20 + y)) << x << ", " << y;
			}

		// A 16-bit map at the pane's level is shown through 8 bits.
		XPSProxy small = MakePane(50, 40);
		XPSLockedPixelBuffer wide(MakeBox(0, 0, 50, 40), kWPModeGrey16);
		XPSPixelMap map = wide.GetPixelMap();
		for (int y = 0; y < 40; ++y)
			for (int x = 0; x < 50; ++x)
				reinterpret_cast<unsigned short*>(static_cast<char*>(map.baseAddress) + y * map.rowBytes)[x] =
					static_cast<unsigned short>(Pattern(x, y) * 129); // full scale 32768
		small.SetImageAndLevel(wide, 0);
		small.DrawToClient(nullptr);
		int const left = 10 + 225, top = 20 + 230;
		EXPECT_EQ(Pattern(0, 0), At(left, top));
		EXPECT_EQ(Pattern(49, 39), At(left + 49, top + 39));
		EXPECT_EQ(0, At(left - 1, top));
		EXPECT_EQ(0, At(left + 50, top + 39));
	});
}

TEST_F(Pane, ItIsBlackUntilItsFirstImageAndTheBlackMapAllocatesNothing)
{
	InCall(2000, 2000, [this](FilterRecord&) {
		XPSProxy pane = MakePane(2000, 2000);
		pane.DrawToClient(nullptr);
		for (int y = 20; y < 520; y += 11)
			for (int x = 10; x < 510; x += 11)
				ASSERT_EQ(0, At(x, y));
		EXPECT_EQ(kUntouched, At(9, 20));
		EXPECT_EQ(kUntouched, At(10, 520));

		XPSPixelMap const black = XPSProxy::GetBlackPixelMap(MakeBox(-5, -5, 300, 200));
		EXPECT_EQ(kWPModeGrey, black.imageMode);
		EXPECT_EQ(0, black.rowBytes);
		EXPECT_EQ(0, black.columnBytes);
		EXPECT_EQ(0, black.planeBytes);
		EXPECT_EQ(black.baseAddress, XPSProxy::GetBlackPixelMap(MakeBox(0, 0, 1, 1)).baseAddress);
	});
}

TEST_F(Pane, AMapOutsideTheShownAreaDrawsNothingAndAHostRefusalFails)
{
	InCall(2000, 2000, [](FilterRecord& record) {
		XPSProxy pane = MakePane(2000, 2000);
		Box const shown = pane.GetProxyBoundsAtProxyLevel();
		XPSLockedPixelBuffer buffer(MakeBox(0, 0, 10, 10), kWPModeGrey);
		XPSProxy::DisplayRenderablePixels(buffer.GetPixelMap(), shown, MakeVector(0, 0), nullptr);

		// A host whose display call fails.
		record.displayPixels = [](WPPixelMap const*, VRect const*, int32_t, int32_t, void*) -> WPStatus {
			return kWPBadParameter;
		};
		EXPECT_THROW(pane.DrawToClient(nullptr), XAssertionFailedException);
	});
	EXPECT_TRUE(_host->DisplayCalls().empty());

	HostOptions without = TestHostOptions();
	without.offerDisplayPixels = false;
	InCall(
		2000, 2000,
		[](FilterRecord&) {
			XPSProxy pane = MakePane(2000, 2000);
			EXPECT_THROW(pane.DrawToClient(nullptr), XAssertionFailedException);
		},
		MakeBox(0, 0, 0, 0), without);
}

TEST_F(Pane, AtPositiveLevelsTheCoarserAreaRoundsOutward)
{
	InCall(1000, 1000, [](FilterRecord&) {
		XPSProxy pane = MakePane(1000, 1000, 501, 499);
		pane.SetProxyLevel(1);
		pane.TranslateAndClampProxyCentreAtProxyLevel(MakeVector(-3, 5));
		Box const shown = pane.GetProxyBoundsAtProxyLevel();
		Box const coarse = pane.GetProxyBoundsAtLevel(0);
		// Every level-1 pixel shown has its level-0 source inside the coarse area.
		EXPECT_LE(coarse.GetLeft()[0] * 2, shown.GetLeft()[0]);
		EXPECT_LE(coarse.GetLeft()[1] * 2, shown.GetLeft()[1]);
		EXPECT_GE(coarse.GetRight()[0] * 2, shown.GetRight()[0]);
		EXPECT_GE(coarse.GetRight()[1] * 2, shown.GetRight()[1]);
	});
}
