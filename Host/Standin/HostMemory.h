// The host's memory as the plug-in sees it: buffer-suite blocks and handles.
// Safe to call from several threads; calls of the buffer suite must never overlap
// (the plug-in serialises them), and an overlap is reported as a problem.
#pragma once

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
		// Released blocks serve later allocations unless the policy is a fresh copy every
		// time. The observer is told of every block handed out and of every buffer-suite
		// call, and may refuse allocations.
		HostMemory(ProblemReporter reportProblem, HostOptions::DeliveryPolicy policy, HostObserver& observer);
		~HostMemory();

		// Buffer suite.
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

		ProblemReporter _reportProblem;
		bool const _reuse;
		HostObserver& _observer;
		mutable std::mutex _mutex;
		std::atomic<int> _buffersBusy{0};
		std::map<PSBuffer*, std::unique_ptr<Block>> _blocks;
		// Storage of released blocks that later allocations reuse: the host keeps its
		// memory as a real host does (with a fresh copy every time, none are kept).
		struct Spare
		{
			std::unique_ptr<unsigned char[]> storage;
			uint64_t capacity;
		};
		std::vector<Spare> _spares;
		std::map<WPHandle, std::unique_ptr<Handle>> _handles;
		BufferStatistics _statistics;
	};

} // namespace Wendale::HostStandin
