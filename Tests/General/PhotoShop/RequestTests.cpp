// The requests the host layer's locks make of the host, checked through the host
// stand-in's record of each advance-state call.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XPSAdvanceState.h"
#include "XPSException.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSOutputImageLock.h"
#include "XPSSelectionLock.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	// Box from the left-top and right-bottom corners, x before y.
	XMathRect<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRect<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	// Compares the host's rectangle field by field against left, top, right and bottom.
	bool SameRect(VRect const& r, int left, int top, int right, int bottom)
	{
		return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
	}

	// A 1000 x 800 RGB document; filtered where selected when a selection is given.
	class RequestTest : public ::testing::Test
	{
	protected:
		// An RGB document has three planes, which is why an output request's planes run from 0 to
		// 2.
		RequestTest() : _document(1000, 800, kWPModeRGB) {}

		// Selects the rectangle fully, so that it is the filter rectangle.
		void Select(int left, int top, int right, int bottom)
		{
			// One mask byte per pixel, row by row; 255 marks full selection and 0 everything else.
			std::vector<uint8_t> mask(static_cast<size_t>(_document.Width()) * _document.Height(), 0);
			for (int y = top; y < bottom; ++y)
				for (int x = left; x < right; ++x)
					mask[static_cast<size_t>(y) * _document.Width() + x] = 255;
			_document.SetSelection(mask);
		}

		// Runs body inside a filter call and answers the advances it made.
		std::vector<AdvanceRequest> InCall(std::function<void(FilterRecord&)> const& body)
		{
			// A fresh host for each call, so Advances() holds only the requests made during this
			// body.
			_host.emplace(_document, TestHostOptions());
			CallPublished(*_host, body);
			EXPECT_TRUE(_host->Problems().empty()) << _host->Problems().front();
			return _host->Advances();
		}

		Document _document;
		std::optional<TestHost> _host;
	};
}

TEST(RectConversions, HostRectanglesAndBoxes)
{
	Rect r;
	r.top = 10;
	r.left = 20;
	r.bottom = 30;
	r.right = 50;
	// The host rectangle's top, left, bottom and right become the box (left, top)–(right, bottom).
	EXPECT_EQ(Box(20, 10, 50, 30), MakeMathRectFromPSRect(r));
	EXPECT_TRUE(SameRect(MakePSVRectFromMathRect(Box(20, 10, 50, 30)), 20, 10, 50, 30));
	// A right edge of 70000 keeps only its low 16 bits in the 16-bit rectangle: 70000 − 65536 =
	// 4464.
	EXPECT_EQ(4464, MakePSRectFromMathRect(Box(0, 0, 70000, 10)).right);
}

TEST_F(RequestTest, RatesOfLevels)
{
	InCall([](FilterRecord& record) {
		// The helper reads and writes the rate through record.maskRate, so the record shows each
		// rate it sets.
		XPSHelperForIOLock helper(&record.maskRect, nullptr, record.maskRate);
		struct
		{
			int level;
			WPSamplingRate rate;
		} const cases[] = {{0, 65536u}, {-3, 524288u}, {-15, 2147483648u}};
		for (auto const& c : cases)
		{
			helper.SetRateSlotFromLevel(c.level);
			EXPECT_EQ(c.rate, record.maskRate);
			EXPECT_EQ(c.level, helper.GetLevelFromRateSlot());
			EXPECT_TRUE(helper.HasRateThatMatchesLevel(c.level));
		}
		// Only levels 0 down to −15 have a rate; 1 and −16 fail an assertion.
		EXPECT_THROW(helper.SetRateSlotFromLevel(1), XAssertionFailedException);
		EXPECT_THROW(helper.SetRateSlotFromLevel(-16), XAssertionFailedException);
		// 98304 is 1.5 × 65536, not a doubling, and 32768 is half of 65536, the rate of a positive
		// level; neither gives a level back.
		for (WPSamplingRate bad : {98304u, 32768u})
		{
			helper.SetRateSlot(bad);
			EXPECT_THROW(helper.GetLevelFromRateSlot(), XAssertionFailedException) << bad;
		}
	});
}

TEST_F(RequestTest, OutputLockAsksForTheRequestCutToTheSelectionOnce)
{
	Select(100, 100, 300, 400);
	std::vector<AdvanceRequest> const requests = InCall([](FilterRecord&) {
		XPSPixelMap first;
		{
			// The request asks for 0..512, but the host is expected to be asked only for the
			// selection's rectangle, 100..300 by 100..400.
			XPSOutputImageLock lock(Box(0, 0, 512, 512));
			first = lock.GetImagePixelMap();
		}
		{
			// This area lies inside what the first lock already obtained, so it gets the same map
			// and makes no second request.
			XPSOutputImageLock lock(Box(150, 150, 250, 250));
			EXPECT_EQ(first.GetBounds(), lock.GetImagePixelMap().GetBounds());
		}
	});
	ASSERT_EQ(1u, requests.size());
	EXPECT_TRUE(SameRect(requests[0].outRect, 100, 100, 300, 400));
	EXPECT_EQ(0, requests[0].outLoPlane);
	EXPECT_EQ(2, requests[0].outHiPlane);
}

TEST_F(RequestTest, OutputMapSkipsExtraPlanesWhenTheHostLeavesStepsUnset)
{
	// The fourth argument adds a plane beyond RGB, as record.planes = 4 shows below.
	_document = Document(10, 10, kWPModeRGB, 1);
	InCall([](FilterRecord& record) {
		EXPECT_EQ(4, record.planes);
		XPSOutputImageLock lock(Box(0, 0, 10, 10));
		// A host that gives only the row step: the rest follows from the image's planes.
		record.outColumnBytes = record.outPlaneBytes = 0;
		XPSPixelMap map = lock.GetImagePixelMap();
		EXPECT_EQ(4, map.columnBytes);
		EXPECT_EQ(1, map.planeBytes);
		EXPECT_EQ(3, map.GetChannelCount());
	});
}

TEST_F(RequestTest, SelectionLockAsksAtTheLevelsRate)
{
	// At level −1 this selection halves to the box 5..45: 10 / 2 = 5 and 91 / 2 = 45.5, kept as
	// 45.
	Select(10, 10, 91, 91);
	std::vector<AdvanceRequest> const requests = InCall([](FilterRecord&) {
		{
			XPSSelectionLock lock(Box(0, 0, 100, 100), -1);
			EXPECT_EQ(Box(5, 5, 45, 45), lock.GetSelectionBounds());
			XRasterSpace<2, unsigned char const> mask = lock.GetSelectionRasterSpace();
			// Level −1 point (7, 9) lies over level 0 point (14, 18), which is inside the
			// selection.
			EXPECT_EQ(255, mask[MakeVector<int>(7, 9)]);
		}
		// A positive level is rejected before any request, as the single request below shows.
		EXPECT_THROW(XPSSelectionLock(Box(0, 0, 1, 1), 1), XAssertionFailedException);
	});
	ASSERT_EQ(1u, requests.size());
	EXPECT_TRUE(SameRect(requests[0].maskRect, 5, 5, 45, 45));
	// 131072 = 2 × 65536, the rate of level −1.
	EXPECT_EQ(131072u, requests[0].maskRate);
}

TEST_F(RequestTest, AdvanceStateFailuresLeaveNoLockInPlace)
{
	_host.emplace(_document, TestHostOptions());
	// The first advance fails with a user cancel and the second with out of memory; later ones
	// succeed.
	_host->FailAdvanceState(1, kWPUserCancelled);
	_host->FailAdvanceState(2, kWPOutOfMemory);
	CallPublished(*_host, [](FilterRecord&) {
		try
		{
			XPSOutputImageLock lock(Box(0, 0, 10, 10));
			ADD_FAILURE() << "no cancel";
		}
		catch (XPSException const& e)
		{
			// A host cancel becomes an XPSException with the user-cancel code.
			EXPECT_EQ(XPSException::kUserCancel, e.GetErrorCode());
		}
		try
		{
			XPSOutputImageLock lock(Box(0, 0, 20, 20));
			ADD_FAILURE() << "no host error";
		}
		catch (XOSErrException const& e)
		{
			EXPECT_EQ(kWPOutOfMemory, e.GetCode());
			// Other host errors become an XOSErrException carrying the host's code, counted as a
			// bug if nothing handles it.
			EXPECT_TRUE(e.IsABugIfItReachesTopLevelHandler());
		}
		// This succeeds only because neither failed constructor left a lock held.
		EXPECT_NO_THROW(XPSOutputImageLock(Box(0, 0, 30, 30)));
		{
			XPSOutputImageLock lock(Box(0, 0, 40, 40));
			// A second output lock while one is held fails an assertion without asking the host,
			// so four advances are recorded, not five.
			EXPECT_THROW(XPSOutputImageLock(Box(0, 0, 50, 50)), XAssertionFailedException);
		}
	});
	// Checked by hand because this test calls CallPublished directly rather than through InCall.
	EXPECT_TRUE(_host->Problems().empty());
	std::vector<WPStatus> statuses;
	for (AdvanceRequest const& request : _host->Advances())
		statuses.push_back(request.status);
	EXPECT_EQ((std::vector<WPStatus>{kWPUserCancelled, kWPOutOfMemory, kWPNoError, kWPNoError}), statuses);
}

TEST_F(RequestTest, NestedSynchronisersAdvanceOnceAtTheOuterEnd)
{
	// Captures this so the body can read the host's advances partway through the call.
	std::vector<AdvanceRequest> const requests = InCall([this](FilterRecord&) {
		{
			XPSAdvanceStateSynchroniser outer;
			{
				XPSAdvanceStateSynchroniser inner;
			}
			// Ending the inner synchroniser while the outer one lives makes no advance.
			EXPECT_TRUE(_host->Advances().empty());
		}
		EXPECT_EQ(1u, _host->Advances().size());

		try
		{
			// Leaving a synchroniser by an exception makes no advance, so the call's total stays
			// at one.
			XPSAdvanceStateSynchroniser unwinding;
			throw 42;
		}
		catch (int)
		{
		}
	});
	EXPECT_EQ(1u, requests.size());
}

TEST(BigDocument, ThirtyTwoBitCoordinatesAreUsedWhenOffered)
{
	// A width of 100000 does not fit a 16-bit coordinate.
	Document document(100000, 50, kWPModeGrey);
	HostOptions options = TestHostOptions();
	options.bigDocument = true;
	TestHost host(document, options);
	CallPublished(host, [](FilterRecord& record) {
		// A marker in the 16-bit rectangle: it should survive the lock, showing the lock wrote
		// only the 32-bit one.
		record.outRect.right = 7;
		EXPECT_TRUE(XPSFilterRecordLock::Using32BitCoordinates());
		EXPECT_EQ(1, record.bigDocumentData->pluginUsing32BitCoordinates);
		int width = 0, height = 0;
		GetWholeImageSize(width, height);
		EXPECT_EQ(100000, width);
		{
			XPSOutputImageLock lock(Box(0, 0, 90000, 10));
		}
		EXPECT_TRUE(SameRect(record.bigDocumentData->outRect, 0, 0, 90000, 10));
		EXPECT_EQ(7, record.outRect.right);
	});
	ASSERT_EQ(1u, host.Advances().size());
	EXPECT_TRUE(SameRect(host.Advances()[0].outRect, 0, 0, 90000, 10));
	EXPECT_TRUE(host.Problems().empty());
}
