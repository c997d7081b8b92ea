// The host's memory as the plug-in sees it: buffer-suite blocks and handles.
// Safe to call from several threads; calls of the buffer suite must never overlap
// (the plug-in serialises them), and an overlap is reported as a problem.
#ifndef WENDALE_HOST_MEMORY_H
#define WENDALE_HOST_MEMORY_H

#include "HostStandin.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	class HostMemory
	{
	public:
		using ProblemReporter = std::function<void(std::string const&)>;
		// poison: fresh blocks read 0xA5; widenRaceWindows: buffer-suite calls yield inside
		// their overlap check.
		HostMemory(ProblemReporter reportProblem, bool poison, bool widenRaceWindows);
		~HostMemory();

		// Buffer suite. Allocation can be refused by injection: `granted` more blocks are
		// given (-1: no limit), then the status is answered.
		void RefuseAllocationsAfter(int granted, WPStatus status);
		WPStatus Allocate(uint64_t byteCount, PSBuffer** buffer, unsigned addressOffset);
		char* Lock(PSBuffer* buffer);
		void Unlock(PSBuffer* buffer);
		void Release(PSBuffer* buffer);
		BufferStatistics Statistics() const;
		// Reports the blocks still allocated (a filter call must free what it allocates).
		void ReportLeakedBuffers();

		// Handles.
		WPHandle NewHandle(std::string const& bytes);
		char* LockHandle(WPHandle handle);
		void UnlockHandle(WPHandle handle);
		int64_t HandleSize(WPHandle handle);
		void DisposeHandle(WPHandle handle);
		bool IsHandle(WPHandle handle) const;
		std::string HandleBytes(WPHandle handle) const; // empty for an unknown handle
		int LiveHandles() const;

	private:
		struct Block;
		struct Handle;
		class OverlapCheck;

		Block* FindBlock(PSBuffer* buffer, char const* operation);
		Handle* FindHandle(WPHandle handle, char const* operation);

		ProblemReporter reportProblem;
		bool const poison;
		bool const widenRaceWindows;
		mutable std::mutex mutex;
		std::atomic<int> buffersBusy{0};
		std::map<PSBuffer*, std::unique_ptr<Block>> blocks;
		// Storage of released blocks that later allocations reuse: the lean host keeps its
		// memory as a real host does (with poison on, every block is fresh).
		struct Spare
		{
			std::unique_ptr<unsigned char[]> storage;
			uint64_t capacity;
		};
		std::vector<Spare> spares;
		std::map<WPHandle, std::unique_ptr<Handle>> handles;
		BufferStatistics statistics;
		int grantsLeft = -1;
		WPStatus refusalStatus = kWPOutOfMemory;
	};

} // namespace Wendale::HostStandin

#endif
