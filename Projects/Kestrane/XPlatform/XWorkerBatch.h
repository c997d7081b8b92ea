#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A batch of worker threads, started one at a time so that each can allocate
// what its first steps need while nothing else does: the C library and FFTW
// end the process, rather than fail, when such an allocation cannot be had.
//
// Start() starts one worker, makes sure `room` bytes can be had, and waits
// while the worker runs `prepare` on its own thread; the other workers wait
// meanwhile. Run() lets every started worker run `work`, together, and joins
// them. A batch left before Run() (Start() threw) ends its workers without
// work. `prepare` and `work` report their own failures: they must not throw.
// The room is made sure of on the calling thread: it is the workers' room where
// all threads allocate from one arena of the C library, as in filterhost.
class XWorkerBatch
{
public:
	XWorkerBatch(std::size_t room, std::function<void()> prepare, std::function<void()> work);
	~XWorkerBatch();
	XWorkerBatch(XWorkerBatch const&) = delete;
	XWorkerBatch& operator=(XWorkerBatch const&) = delete;

	std::size_t GetSize() const { return _threads.size(); }

	// Throws when the thread cannot be started (no memory for its stack) or the
	// room for its preparation cannot be had.
	void Start();
	void Run();

private:
	void Work(std::size_t index);

	std::size_t const _room;
	std::function<void()> const _prepare, _work;
	std::vector<std::thread> _threads;
	std::mutex _mutex;
	std::condition_variable _changed;
	std::size_t _turn = std::size_t(-1);
	std::size_t _prepared = 0;
	bool _running = false;
	bool _abandoned = false;
};
