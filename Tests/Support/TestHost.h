// The hostile, recording host the tests run against: a host stand-in that hands out a
// fresh copy of every buffer and host block and fills it with 0xA5 (fresh memory is not
// zeroed), keeps host memory 8 bytes above a 64-byte boundary, yields inside every
// buffer-suite call (so that callers that do not serialise them overlap), records every
// advance, commit, progress report, abort poll, property request, display call (with its
// pixels) and opened address of the current run, and fails what a test asks it to.
#pragma once

#include "HostStandin.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Wendale::TestSupport
{

	// The options of the test host; tests change them before making one.
	HostStandin::HostOptions TestHostOptions();

	// What the test host records and how it intervenes; the stand-in tells it.
	class TestHostObserver : public HostStandin::HostObserver
	{
	public:
		// Observations of the current run (or of the last one).
		std::vector<HostStandin::AdvanceRequest> const& Advances() const { return _advances; }
		std::vector<VRect> const& Commits() const { return _commits; } // each output buffer handed back, in order
		std::vector<std::pair<int32_t, int32_t>> const& ProgressReports() const { return _progressReports; }
		int AbortPolls() const { return _abortPolls; }
		std::vector<HostStandin::PropertyRequest> const& PropertyRequests() const { return _propertyRequests; }
		std::vector<HostStandin::DisplayCall> const& DisplayCalls() const { return _displayCalls; }
		std::vector<std::string> const& OpenedURLs() const { return _openedUrLs; }
		std::vector<std::string> const& Messages() const { return _messages; } // lines shown through the message suite

		// Injections.
		void AbortAfterProgressReports(int count); // abort answers true once count reports of a run were made
		void RefuseAllocationsAfter(int granted, WPStatus status = kWPOutOfMemory); // -1: never refuse
		void FailAdvanceState(int callNumber, WPStatus status); // the n-th advance of a run (from 1) answers status

		void RunBegan() override;
		void Advanced(HostStandin::AdvanceRequest const& request) override { _advances.push_back(request); }
		void Committed(VRect const& rect) override { _commits.push_back(rect); }
		void Progressed(int32_t done, int32_t total) override { _progressReports.emplace_back(done, total); }
		void PropertyRequested(HostStandin::PropertyRequest const& request) override
		{
			_propertyRequests.push_back(request);
		}
		void DisplayCalled(HostStandin::DisplayCall const& call) override { _displayCalls.push_back(call); }
		void URLOpened(std::string const& address) override { _openedUrLs.push_back(address); }
		void MessageShown(std::string const& text) override { _messages.push_back(text); }
		bool AbortPolled() override;
		std::optional<WPStatus> AdvanceAnswer() override;
		std::optional<WPStatus> AllocationAnswer() override;
		void HandingOut(unsigned char* bytes, std::size_t size) override;
		void InsideBufferCall() override;

	private:
		std::vector<HostStandin::AdvanceRequest> _advances;
		std::vector<VRect> _commits;
		std::vector<std::pair<int32_t, int32_t>> _progressReports;
		int _abortPolls = 0;
		std::vector<HostStandin::PropertyRequest> _propertyRequests;
		std::vector<HostStandin::DisplayCall> _displayCalls;
		std::vector<std::string> _openedUrLs;
		std::vector<std::string> _messages;

		int _abortAfterReports = -1;
		int _advanceCount = 0;
		std::map<int, WPStatus> _advanceFailures;
		int _grantsLeft = -1;
		WPStatus _refusalStatus = kWPOutOfMemory;
	};

	// A host stand-in told of everything by its own test observer (made first, gone last).
	class TestHost : public TestHostObserver, public HostStandin::HostStandin
	{
	public:
		// Inside the class, HostStandin names the base class, so the stand-in's namespace is spelt in full.
		explicit TestHost(Wendale::HostStandin::Document& document,
						  Wendale::HostStandin::HostOptions options = TestHostOptions())
			: HostStandin(document, std::move(options), this)
		{
		}

		// What only tests look at or change: the record and its blocks, the destination, the
		// host memory in use, and what opens the addresses the plug-in browses.
		using Wendale::HostStandin::HostStandin::BigDocumentData;
		using Wendale::HostStandin::HostStandin::Buffers;
		using Wendale::HostStandin::HostStandin::DescriptorBlock;
		using Wendale::HostStandin::HostStandin::Destination;
		using Wendale::HostStandin::HostStandin::LiveHandles;
		using Wendale::HostStandin::HostStandin::Record;
		using Wendale::HostStandin::HostStandin::SetURLOpener;
	};

} // namespace Wendale::TestSupport
