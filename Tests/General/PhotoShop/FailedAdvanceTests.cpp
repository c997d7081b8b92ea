// A lock whose advance-state fails (cancel or a host error) must not leave its
// request behind: the next lock of the same area asks the host again and sees
// the delivered pixels, whichever kind of lock it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GradientDocument.h"
#include "PublishedCall.h"
#include "TestHost.h"
#include "XPSInputImageLock.h"
#include "XPSOutputImageLock.h"
#include "XPSSelectionLock.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	// Image size shared by the document, the mask and the mask's row stride (y * width + x).
	int const width = 300, height = 200;

	XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	// Builds a selection mask whose values run from 1 to 250 and are never 0, so every pixel is
	// selected; for example (40, 30) gives 1 + (40 + 90) % 250 = 131.
	std::vector<uint8_t> Mask()
	{
		std::vector<uint8_t> mask(width * height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				mask[y * width + x] = static_cast<uint8_t>(1 + (x + 3 * y) % 250);
		return mask;
	}

	// Locks an area and answers the value the lock shows at (x, y).
	struct LockKind
	{
		char const* name;
		std::function<unsigned(int x, int y)> lockAndRead;
	};

	unsigned InputAt(XMathRectInt<2, int> const& box, int x, int y)
	{
		XPSInputImageLock lock(box, 0);
		return lock.GetImagePixelMap().GetRasterSpace8()[MakeVector<int>(x, y, 0)];
	}

	// The padded input box reaches past the 300 by 200 image on both axes, while the other boxes
	// lie inside it; each kind reads one value through a fresh lock.
	LockKind const kinds[] = {
		{"direct input", [](int x, int y) { return InputAt(Box(0, 0, 100, 100), x, y); }},
		{"padded input", [](int x, int y) { return InputAt(Box(250, 150, 340, 230), x, y); }},
		{"output",
		 [](int x, int y) -> unsigned {
			 XPSOutputImageLock lock(Box(200, 100, 300, 200));
			 return lock.GetImagePixelMap().GetRasterSpace8()[MakeVector<int>(x, y, 0)];
		 }},
		{"selection",
		 [](int x, int y) -> unsigned {
			 XPSSelectionLock lock(Box(0, 0, 100, 100), 0);
			 return lock.GetSelectionRasterSpace()[MakeVector<int>(x, y)];
		 }},
	};
}

TEST(FailedAdvance, TheNextLockOfTheSameAreaAsksTheHostAgain)
{
	Document document = GradientDocument(width, height, kWPModeGrey);
	std::vector<uint8_t> const mask = Mask();
	document.SetSelection(mask);
	// (260, 170) lies inside both lower-right boxes, and (40, 30) lies inside the boxes at the
	// origin.
	int const x = 260, y = 170, sx = 40, sy = 30;
	for (WPStatus const status : {WPStatus(kWPUserCancelled), WPStatus(kWPOutOfMemory)})
	{
		for (LockKind const& kind : kinds)
		{
			SCOPED_TRACE(std::string(kind.name) + ", status " + std::to_string(status));
			bool const selection = std::string(kind.name) == "selection";
			bool const direct = std::string(kind.name) == "direct input";
			int const px = selection || direct ? sx : x, py = selection || direct ? sy : y;
			unsigned const expected = selection ? mask[py * width + px] : document.Get(px, py, 0);
			TestHost host(document);
			// The first advance-state answers with status, so the first read must throw and the
			// second must succeed with the delivered value.
			host.FailAdvanceState(1, status);
			CallPublished(host, [&](FilterRecord&) {
				EXPECT_ANY_THROW(kind.lockAndRead(px, py));
				EXPECT_EQ(expected, kind.lockAndRead(px, py));
			});
			// Exactly two requests are expected: the failed one and a fresh one; a lock that
			// reused the failed request would leave only one.
			EXPECT_EQ(2u, host.Advances().size());
		}
	}
}
