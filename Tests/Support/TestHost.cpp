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
		_abortAfterReports = count;
	}

	void TestHostObserver::RefuseAllocationsAfter(int granted, WPStatus status)
	{
		_grantsLeft = granted;
		_refusalStatus = status;
	}

	void TestHostObserver::FailAdvanceState(int callNumber, WPStatus status)
	{
		_advanceFailures[callNumber] = status;
	}

	void TestHostObserver::RunBegan()
	{
		_advances.clear();
		_commits.clear();
		_progressReports.clear();
		_abortPolls = 0;
		_propertyRequests.clear();
		_displayCalls.clear();
		_openedUrLs.clear();
		_messages.clear();
		_advanceCount = 0;
	}

	bool TestHostObserver::AbortPolled()
	{
		++_abortPolls;
		// With the default of -1, this never aborts. A count of 0 aborts at the first poll.
		// AbortAfterProgressReports(2) answers false until two reports of this run are recorded.
		return _abortAfterReports >= 0 && static_cast<int>(_progressReports.size()) >= _abortAfterReports;
	}

	std::optional<WPStatus> TestHostObserver::AdvanceAnswer()
	{
		// The pre-increment numbers advances from 1, as FailAdvanceState expects. Because RunBegan
		// resets the count, a failure hits the n-th advance of each run.
		auto const failure = _advanceFailures.find(++_advanceCount);
		if (failure == _advanceFailures.end())
			return std::nullopt;
		return failure->second;
	}

	std::optional<WPStatus> TestHostObserver::AllocationAnswer()
	{
		// Called inside the buffer suite, which the plug-in serialises.
		if (_grantsLeft == 0)
			return _refusalStatus;
		// A negative count such as -1 never reaches zero, so nothing is refused.
		// RefuseAllocationsAfter(2) grants two allocations and refuses every later one, even in
		// later runs, since RunBegan leaves the count alone.
		if (_grantsLeft > 0)
			--_grantsLeft;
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
