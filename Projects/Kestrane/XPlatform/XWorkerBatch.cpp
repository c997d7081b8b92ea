/*
 * Start gives a new thread its turn by setting _turn to the thread's index, and blocks until that
 * thread has run prepare and set _prepared to index + 1, so preparations run one at a time in
 * order. Run sets _running, which releases every prepared worker into work together. The
 * destructor sets _abandoned, so a worker still waiting returns without working, and then joins
 * the workers.
 */
#include "XWorkerBatch.h"

#include <cstdlib>
#include <new>
#include <utility>

XWorkerBatch::XWorkerBatch(std::size_t room, std::function<void()> prepare, std::function<void()> work)
	: _room(room), _prepare(std::move(prepare)), _work(std::move(work))
{
}

XWorkerBatch::~XWorkerBatch()
{
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_abandoned = true;
	}
	_changed.notify_all();
	for (std::thread& t : _threads)
		if (t.joinable())
			t.join();
}

void XWorkerBatch::Start()
{
	std::size_t const index = _threads.size();
	_threads.emplace_back([this, index] { Work(index); });
	// The room is tried on the calling thread after the thread exists but before its turn, so the
	// worker's preparation can allocate it.
	if (void* const room = std::malloc(_room))
		std::free(room);
	else
		throw std::bad_alloc();
	std::unique_lock<std::mutex> lock(_mutex);
	_turn = index;
	_changed.notify_all();
	_changed.wait(lock, [this, index] { return _prepared > index; });
}

void XWorkerBatch::Run()
{
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_running = true;
	}
	_changed.notify_all();
	for (std::thread& t : _threads)
		t.join();
}

void XWorkerBatch::Work(std::size_t index)
{
	{
		std::unique_lock<std::mutex> lock(_mutex);
		_changed.wait(lock, [this, index] { return _turn == index || _abandoned; });
		if (_abandoned)
			return;
	}
	_prepare();
	{
		std::unique_lock<std::mutex> lock(_mutex);
		_prepared = index + 1;
		_changed.notify_all();
		_changed.wait(lock, [this] { return _running || _abandoned; });
		if (_abandoned)
			return;
	}
	_work();
}
