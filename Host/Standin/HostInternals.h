// The stand-in's state behind its public interface, shared by the callbacks.
#pragma once

#include "HostMemory.h"
#include "HostStandin.h"
#include "ImageExchange.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Wendale::HostStandin
{

	struct HostStandin::Internals
	{
		Internals(HostStandin& host, HostObserver& observer);

		void Problem(std::string const& what);

		HostStandin& host;
		HostObserver& observer;
		mutable std::mutex problemMutex;
		std::vector<std::string> problems;

		HostMemory memory;

		// The run: the caller's document is its source (left alone until the run ends) and
		// a copy of it receives the committed output.
		Document const* source = nullptr;
		std::unique_ptr<Document> destination;
		std::unique_ptr<ImageExchange> exchange;
		std::unique_ptr<Document> lastDestination; // of the run that ended last
		bool destinationIsDocument = false; // that run handed its pixels to the document
		WPHandle givenDescriptor = nullptr;

		// The call in progress.
		bool inCall = false;
		std::thread::id callingThread;
		std::atomic<int> advancesBusy{0};
		int suiteAcquisitions = 0;

		// Abort.
		std::atomic<bool> userAbort{false};

		std::function<bool(std::string const&)> urlOpener;

		std::optional<Descriptor> recordedDescriptor; // when the last run ended

		// Descriptor tokens handed out and not yet closed.
		std::set<WPWriteToken> writeTokens;
		std::set<WPReadToken> readTokens;

		// Procedure tables the record points to.
		WPBufferProcs bufferProcs{};
		WPHandleProcs handleProcs{};
		WPPropertyProcs propertyProcs{};
		WPWriteDescriptorProcs writeProcs{};
		WPReadDescriptorProcs readProcs{};
		WPBasicSuite basicSuite{};
		WPFileListSuite fileListSuite{};
		WPMessageSuite messageSuite{};
	};

	// Points the record's callbacks and suites at the stand-in's procedures.
	void InstallCallbacks(HostStandin::Internals& inner, FilterRecord& record);
	// The stand-in the callbacks serve, by its internals; null when none exists.
	HostStandin::Internals* ActiveHost();
	void SetActiveHost(HostStandin::Internals* inner);
	// Releases descriptor tokens the plug-in left open.
	void ForgetDescriptorTokens(HostStandin::Internals& inner);

} // namespace Wendale::HostStandin
