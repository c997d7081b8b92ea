#include "TestHost.h"

#include <cstring>
#include <thread>

namespace Wendale::TestSupport
{

	HostStandin::HostOptions TestHostOptions()
	{
		HostStandin::HostOptions options;
		options.bufferAddressOffset = 8;
		options.delivery = HostStandin::HostOptions::DeliveryPolicy::FreshCopy;
		return options;
	}

	void TestHostObserver::AbortAfterProgressReports(int count)
	{
		abortAfterReports = count;
	}

	void TestHostObserver::RefuseAllocationsAfter(int granted, WPStatus status)
	{
		grantsLeft = granted;
		refusalStatus = status;
	}

	void TestHostObserver::FailAdvanceState(int callNumber, WPStatus status)
	{
		advanceFailures[callNumber] = status;
	}

	void TestHostObserver::RunBegan()
	{
		advances.clear();
		commits.clear();
		progressReports.clear();
		abortPolls = 0;
		propertyRequests.clear();
		displayCalls.clear();
		openedURLs.clear();
		messages.clear();
		advanceCount = 0;
	}

	bool TestHostObserver::AbortPolled()
	{
		++abortPolls;
		return abortAfterReports >= 0 && static_cast<int>(progressReports.size()) >= abortAfterReports;
	}

	std::optional<WPStatus> TestHostObserver::AdvanceAnswer()
	{
		auto const failure = advanceFailures.find(++advanceCount);
		if (failure == advanceFailures.end())
			return std::nullopt;
		return failure->second;
	}

	std::optional<WPStatus> TestHostObserver::AllocationAnswer()
	{
		// Called inside the buffer suite, which the plug-in serialises.
		if (grantsLeft == 0)
			return refusalStatus;
		if (grantsLeft > 0)
			--grantsLeft;
		return std::nullopt;
	}

	void TestHostObserver::HandingOut(unsigned char* bytes, std::size_t size)
	{
		std::memset(bytes, 0xA5, size);
	}

	void TestHostObserver::InsideBufferCall()
	{
		// Widens the window in which an unserialised caller would be caught.
		std::this_thread::yield();
	}

} // namespace Wendale::TestSupport
