#include <gtest/gtest.h>

#include <thread>

#include "FakeFilterRecord.h"
#include "XPSException.h"
#include "XPSProgressBar.h"

namespace
{
	class ProgressBarTest : public ::testing::Test
	{
	protected:
		void SetUp() override { host.Publish(); }
		FakeFilterRecord host;
	};
}

TEST_F(ProgressBarTest, TopLevelBarReportsEachStepAndPollsAbort)
{
	XPSProgressBar bar(4, false);
	for (int i = 0; i < 4; ++i)
		bar.Increment();
	EXPECT_EQ((std::vector<int>{250, 500, 750, 1000}), FakeFilterRecord::progressReports);
	EXPECT_EQ(4, FakeFilterRecord::abortPolls);
}

TEST_F(ProgressBarTest, SubTaskReportsWithinItsParentsStep)
{
	XPSProgressBar parent(2, false);
	{
		XPSProgressBar child(4, true);
		EXPECT_TRUE(child.IsSubProgress());
		EXPECT_TRUE(child.IsProgressSupposedToBeShown());
		for (int i = 0; i < 4; ++i)
			child.Increment();
	}
	parent.Increment();
	parent.Increment();
	EXPECT_EQ((std::vector<int>{125, 250, 375, 500, 500, 1000}), FakeFilterRecord::progressReports);
}

TEST_F(ProgressBarTest, HiddenTopLevelBarSilencesItsSubTasks)
{
	XPSProgressBar parent(2, true);
	XPSProgressBar child(2, false);
	child.Increment();
	parent.Increment();
	EXPECT_TRUE(FakeFilterRecord::progressReports.empty());
	EXPECT_EQ(0, FakeFilterRecord::abortPolls);
}

TEST_F(ProgressBarTest, AbortRaisesTheUserCancelAfterReporting)
{
	FakeFilterRecord::abortOnPoll = 3;
	XPSProgressBar bar(4, false);
	bar.Increment();
	bar.Increment();
	try
	{
		bar.Increment();
		FAIL() << "no cancel";
	}
	catch (XPSException const& e)
	{
		EXPECT_EQ(XPSException::kUserCancel, e.GetErrorCode());
		EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
	}
	EXPECT_EQ(750, FakeFilterRecord::progressReports.back());
}

TEST_F(ProgressBarTest, FractionsTruncateAndBarsOnOtherThreadsStandAlone)
{
	XPSProgressBar bar(1, false);
	bar.SetOveralProgressFraction(0.99999f);
	EXPECT_EQ(999, FakeFilterRecord::progressReports.back());

	bool workerBarIsSubTask = true;
	std::thread worker([&] {
		XPSProgressBar hidden(3, true);
		workerBarIsSubTask = hidden.IsSubProgress();
	});
	worker.join();
	EXPECT_FALSE(workerBarIsSubTask);
}
