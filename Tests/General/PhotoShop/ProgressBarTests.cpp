// Progress bars against the host stand-in: what each bar reports (in thousandths),
// when it polls abort, and how a cancel is raised.
#include <gtest/gtest.h>

#include <thread>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XPSException.h"
#include "XPSProgressBar.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	class ProgressBarTest : public ::testing::Test
	{
	protected:
		ProgressBarTest() : _document(4, 4, kWPModeGrey), _host(_document, TestHostOptions()) {}

		// Runs body inside a filter call.
		void InCall(std::function<void()> const& body)
		{
			CallPublished(_host, [&body](FilterRecord&) { body(); });
			// The streamed message is only built when the check fails, so front() is read only
			// when the list has an entry.
			EXPECT_TRUE(_host.Problems().empty()) << _host.Problems().front();
		}

		// The reports made so far, as thousandths (-1 for a report out of another total).
		std::vector<int> Reports() const
		{
			std::vector<int> done;
			for (auto const& report : _host.ProgressReports())
				done.push_back(report.second == 1000 ? report.first : -1);
			return done;
		}

		Document _document;
		TestHost _host;
	};
}

TEST_F(ProgressBarTest, TopLevelBarReportsEachStepAndPollsAbort)
{
	InCall([] {
		XPSProgressBar bar(4, false);
		for (int i = 0; i < 4; ++i)
			bar.Increment();
	});
	// Four steps of a bar with total 4 give 1000 × 1/4 = 250 each, and the fourth reaches 1000.
	EXPECT_EQ((std::vector<int>{250, 500, 750, 1000}), Reports());
	// Abort is polled once per Increment, not once per call.
	EXPECT_EQ(4, _host.AbortPolls());
}

TEST_F(ProgressBarTest, SubTaskReportsWithinItsParentsStep)
{
	InCall([] {
		XPSProgressBar parent(2, false);
		{
			// The child is created while the parent bar is alive, so the test expects it to be a
			// sub-task even though its second argument is true.
			XPSProgressBar child(4, true);
			EXPECT_TRUE(child.IsSubProgress());
			EXPECT_TRUE(child.IsProgressSupposedToBeShown());
			for (int i = 0; i < 4; ++i)
				child.Increment();
		}
		parent.Increment();
		parent.Increment();
	});
	// The child divides the parent's first half: 500 / 4 = 125 per step, up to 500. Parent's first
	// Increment repeats 500, its second gives 1000.
	EXPECT_EQ((std::vector<int>{125, 250, 375, 500, 500, 1000}), Reports());
}

TEST_F(ProgressBarTest, HiddenTopLevelBarSilencesItsSubTasks)
{
	InCall([] {
		// Here the flag is on a top-level bar, and the test expects neither it nor the child under
		// it to report or poll abort.
		XPSProgressBar parent(2, true);
		XPSProgressBar child(2, false);
		child.Increment();
		parent.Increment();
	});
	EXPECT_TRUE(Reports().empty());
	EXPECT_EQ(0, _host.AbortPolls());
}

TEST_F(ProgressBarTest, AbortRaisesTheUserCancelAfterReporting)
{
	// The host signals abort from the third report on: the third Increment still reports 750, then
	// its poll sees the abort and throws.
	_host.AbortAfterProgressReports(3);
	InCall([] {
		XPSProgressBar bar(4, false);
		bar.Increment();
		bar.Increment();
		try
		{
			bar.Increment();
			ADD_FAILURE() << "no cancel";
		}
		catch (XPSException const& e)
		{
			EXPECT_EQ(XPSException::kUserCancel, e.GetErrorCode());
			// A user cancel is expected not to count as a bug if it reaches the top-level handler.
			EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
		}
	});
	EXPECT_EQ((std::vector<int>{250, 500, 750}), Reports());
	EXPECT_EQ(3, _host.AbortPolls());
}

TEST_F(ProgressBarTest, FractionsTruncateAndBarsOnOtherThreadsStandAlone)
{
	bool workerBarIsSubTask = true;
	InCall([&workerBarIsSubTask] {
		XPSProgressBar bar(1, false);
		// 0.99999 × 1000 = 999.99, which the test expects to be truncated to 999, not rounded to
		// 1000.
		bar.SetOveralProgressFraction(0.99999f);

		std::thread worker([&] {
			// This bar is made while the calling thread's bar is alive, yet it is expected not to
			// be a sub-task of it.
			XPSProgressBar hidden(3, true);
			workerBarIsSubTask = hidden.IsSubProgress();
		});
		worker.join();
	});
	EXPECT_EQ(999, Reports().back());
	EXPECT_FALSE(workerBarIsSubTask);
}
