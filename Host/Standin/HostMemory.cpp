/*
 * Serves the host memory a plug-in sees: buffer-suite blocks and handles, each kept in a map keyed
 * by the opaque pointer handed out, so a pointer not in the map is reported as a problem instead
 * of being dereferenced. Allocation aligns each block to 64 bytes plus the configured offset.
 * Under the reuse policy, released storage is kept as spares that later allocations take. Every
 * buffer-suite call passes the overlap counter before taking the mutex. Handle calls and the
 * statistics rely on the mutex alone.
 */
#include "HostMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Wendale::HostStandin
{

	// The storage may be larger than needed when it came from a spare; address lies inside it, and
	// locks counts locks not yet undone.
	struct HostMemory::Block
	{
		std::unique_ptr<unsigned char[]> storage;
		uint64_t capacity; // bytes behind storage
		char* address;
		uint64_t size;
		int locks = 0;
	};

	namespace
	{
		// Released blocks kept for reuse; beyond that the smallest goes back to the system.
		std::size_t const kMaxSpares = 16;
	}

	// The first member is the address of the bytes, so the handle (the address of that
	// member) dereferences to the data as the plug-in API promises.
	struct HostMemory::Handle
	{
		char* data;
		// Owns the bytes data points at, plus one terminating zero that size does not count.
		std::unique_ptr<char[]> storage;
		std::size_t size;
		int locks = 0;
	};

	// Counts the buffer-suite calls in progress; a second one at the same time is misuse.
	class HostMemory::OverlapCheck
	{
	public:
		// The counter is raised before the mutex is taken, so a second call that is still waiting
		// for the mutex also sees a non-zero count and is reported.
		explicit OverlapCheck(HostMemory& memory) : _memory(memory)
		{
			if (memory._buffersBusy.fetch_add(1) != 0)
				memory._reportProblem("buffer-suite calls overlapped (the plug-in must serialise them)");
			memory._observer.InsideBufferCall();
		}
		// Runs on every return path, including the early error returns of the calls.
		~OverlapCheck() { _memory._buffersBusy.fetch_sub(1); }

	private:
		HostMemory& _memory;
	};

	HostMemory::HostMemory(ProblemReporter reportProblem, HostOptions::DeliveryPolicy policy, HostObserver& observer)
		: _reportProblem(std::move(reportProblem)), _reuse(policy == HostOptions::DeliveryPolicy::InPlaceReused),
		  _observer(observer)
	{
	}

	HostMemory::~HostMemory() = default;

	// needed adds 128 bytes of headroom: up to 63 to reach a 64-byte boundary and up to 63 for the
	// offset. For 1000 bytes, needed is 1128; a spare of 2000 qualifies (2000 / 2 = 1000 <= 1128),
	// one of 3000 does not.
	WPStatus HostMemory::Allocate(uint64_t byteCount, PSBuffer** buffer, unsigned addressOffset)
	{
		OverlapCheck check(*this);
		std::lock_guard<std::mutex> lock(_mutex);
		if (!buffer)
		{
			_reportProblem("buffer allocation without a place for the buffer");
			return kWPBadParameter;
		}
		*buffer = nullptr;
		// A refusal counts only as a refusal and leaves *buffer null.
		if (std::optional<WPStatus> const refusal = _observer.AllocationAnswer())
		{
			++_statistics.refusals;
			return *refusal;
		}
		uint64_t const alignment = 64;
		// Keeps byteCount + 128 from wrapping and keeps the array size within std::size_t.
		if (byteCount > std::numeric_limits<std::size_t>::max() - 2 * alignment)
			return kWPOutOfMemory;
		uint64_t const needed = byteCount + 2 * alignment;
		auto block = std::make_unique<Block>();
		// The smallest spare that holds the block, at most twice its size.
		auto spare = _spares.end();
		for (auto s = _spares.begin(); s != _spares.end(); ++s)
			if (s->capacity >= needed && s->capacity / 2 <= needed &&
				(spare == _spares.end() || s->capacity < spare->capacity))
				spare = s;
		if (spare != _spares.end())
		{
			block->storage = std::move(spare->storage);
			block->capacity = spare->capacity;
			_spares.erase(spare);
		}
		else
		{
			block->storage.reset(new (std::nothrow) unsigned char[needed]);
			block->capacity = needed;
		}
		if (!block->storage)
			return kWPOutOfMemory;
		// Example: storage at 1000 rounds up to 1024; with offset 5 the address is 1029, and 1029
		// + byteCount still fits inside needed.
		uintptr_t base = reinterpret_cast<uintptr_t>(block->storage.get());
		uintptr_t aligned = (base + alignment - 1) / alignment * alignment;
		block->address = reinterpret_cast<char*>(block->storage.get() + (aligned - base) + addressOffset % alignment);
		block->size = byteCount;
		_observer.HandingOut(reinterpret_cast<unsigned char*>(block->address), byteCount);
		// The handle the plug-in sees is the block's own address, opaque to it.
		PSBuffer* id = reinterpret_cast<PSBuffer*>(block.get());
		_blocks.emplace(id, std::move(block));
		*buffer = id;
		++_statistics.allocations;
		++_statistics.live;
		_statistics.liveBytes += static_cast<int64_t>(byteCount);
		return kWPNoError;
	}

	// Callers hold _mutex.
	HostMemory::Block* HostMemory::FindBlock(PSBuffer* buffer, char const* operation)
	{
		auto found = _blocks.find(buffer);
		if (found == _blocks.end())
		{
			_reportProblem(std::string(operation) + " of a buffer the host did not allocate (or already released)");
			return nullptr;
		}
		return found->second.get();
	}

	char* HostMemory::Lock(PSBuffer* buffer)
	{
		OverlapCheck check(*this);
		std::lock_guard<std::mutex> lock(_mutex);
		Block* block = FindBlock(buffer, "lock");
		if (!block)
			return nullptr;
		++block->locks;
		++_statistics.locks;
		return block->address;
	}

	void HostMemory::Unlock(PSBuffer* buffer)
	{
		OverlapCheck check(*this);
		std::lock_guard<std::mutex> lock(_mutex);
		Block* block = FindBlock(buffer, "unlock");
		if (!block)
			return;
		// An extra unlock is reported and leaves the count at zero.
		if (block->locks == 0)
		{
			_reportProblem("unlock of a buffer that is not locked");
			return;
		}
		--block->locks;
		++_statistics.unlocks;
	}

	// A block still locked is released all the same. Its storage becomes a spare only under reuse,
	// and past 16 spares the smallest is freed.
	void HostMemory::Release(PSBuffer* buffer)
	{
		OverlapCheck check(*this);
		std::lock_guard<std::mutex> lock(_mutex);
		Block* block = FindBlock(buffer, "release");
		if (!block)
			return;
		++_statistics.releases;
		--_statistics.live;
		_statistics.liveBytes -= static_cast<int64_t>(block->size);
		if (_reuse)
		{
			_spares.push_back(Spare{std::move(block->storage), block->capacity});
			if (_spares.size() > kMaxSpares)
				_spares.erase(std::min_element(_spares.begin(), _spares.end(),
											   [](Spare const& a, Spare const& b) { return a.capacity < b.capacity; }));
		}
		// The Block is destroyed here; its storage has already moved to the spares when reuse is
		// on.
		_blocks.erase(buffer);
	}

	BufferStatistics HostMemory::Statistics() const
	{
		std::lock_guard<std::mutex> lock(_mutex);
		return _statistics;
	}

	// Only reports the blocks; they stay in the map and stay allocated.
	void HostMemory::ReportLeakedBuffers()
	{
		std::lock_guard<std::mutex> lock(_mutex);
		if (!_blocks.empty())
			_reportProblem(std::to_string(_blocks.size()) + " host buffer(s) still allocated when the call ended");
	}

	// The id is the address of the data member inside the heap Handle, so dereferencing it yields
	// the bytes. An empty string still gets a one-byte buffer holding the terminator.
	WPHandle HostMemory::NewHandle(std::string const& bytes)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		auto handle = std::make_unique<Handle>();
		handle->storage.reset(new char[bytes.size() + 1]);
		std::memcpy(handle->storage.get(), bytes.data(), bytes.size());
		handle->storage[bytes.size()] = '\0';
		handle->data = handle->storage.get();
		handle->size = bytes.size();
		WPHandle id = &handle->data;
		_handles.emplace(id, std::move(handle));
		return id;
	}

	HostMemory::Handle* HostMemory::FindHandle(WPHandle handle, char const* operation)
	{
		auto found = _handles.find(handle);
		if (found == _handles.end())
		{
			_reportProblem(std::string(operation) + " of a handle the host did not make (or already disposed)");
			return nullptr;
		}
		return found->second.get();
	}

	char* HostMemory::LockHandle(WPHandle handle)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		Handle* found = FindHandle(handle, "lock");
		if (!found)
			return nullptr;
		++found->locks;
		return found->data;
	}

	void HostMemory::UnlockHandle(WPHandle handle)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		Handle* found = FindHandle(handle, "unlock");
		if (!found)
			return;
		if (found->locks == 0)
			_reportProblem("unlock of a handle that is not locked");
		else
			--found->locks;
	}

	int64_t HostMemory::HandleSize(WPHandle handle)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		Handle* found = FindHandle(handle, "size");
		// An unknown handle is reported and answers 0, the same as an empty handle.
		return found ? static_cast<int64_t>(found->size) : 0;
	}

	void HostMemory::DisposeHandle(WPHandle handle)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		// A handle still locked is disposed without complaint.
		if (FindHandle(handle, "dispose"))
			_handles.erase(handle);
	}

	// Unlike FindHandle it reports nothing, so callers can test a handle without recording a
	// problem.
	bool HostMemory::IsHandle(WPHandle handle) const
	{
		std::lock_guard<std::mutex> lock(_mutex);
		return _handles.count(handle) != 0;
	}

	std::string HostMemory::HandleBytes(WPHandle handle) const
	{
		std::lock_guard<std::mutex> lock(_mutex);
		auto found = _handles.find(handle);
		if (found == _handles.end())
			return std::string();
		// Copies size bytes, without the terminator.
		return std::string(found->second->data, found->second->size);
	}

	int HostMemory::LiveHandles() const
	{
		std::lock_guard<std::mutex> lock(_mutex);
		return static_cast<int>(_handles.size());
	}

} // namespace Wendale::HostStandin
