#include "InterruptToAbort.h"

#include "PendingOutputFile.h"
#include "WindowingCore.h"

#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		std::atomic<Wendale::HostStandin::HostStandin*> target{nullptr};
		std::atomic<bool> installed{false};
		volatile std::sig_atomic_t stopSignal = 0;

		static_assert(std::atomic<Wendale::HostStandin::HostStandin*>::is_always_lock_free,
					  "the signal handler reads the stand-in's address");

		// The signals handled, in the order of InterruptToAbort::previous.
		int const handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

		// Removes the temporary files and ends the process by the signal's default action.
		void EndNow(int signal)
		{
			Wendale::ImageIO::PendingOutputFile::RemoveAllTemporaryFiles();
			struct sigaction fallback
			{
			};
			fallback.sa_handler = SIG_DFL;
			sigemptyset(&fallback.sa_mask);
			sigaction(signal, &fallback, nullptr);
			// Delivered as soon as the handler returns and unblocks it.
			raise(signal);
		}

		extern "C" void OnStopSignal(int signal)
		{
			if (signal == SIGQUIT || stopSignal != 0)
			{
				EndNow(signal);
				return;
			}
			stopSignal = signal;
			Windowing::WakeModalLoop(); // a dialog waiting for the person asks again at once
			if (Wendale::HostStandin::HostStandin* host = target.load())
				host->RequestAbort();
		}

	} // namespace

	InterruptToAbort::InterruptToAbort()
	{
		static_assert(sizeof handledSignals / sizeof handledSignals[0] == kSignals);
		if (installed.exchange(true))
			throw std::logic_error("only one run at a time can take Ctrl-C");
		stopSignal = 0;
		for (int i = 0; i < kSignals; ++i)
		{
			int const signal = handledSignals[i];
			sigaction(signal, nullptr, &_previous[i]);
			if (_previous[i].sa_handler == SIG_IGN && !(_previous[i].sa_flags & SA_SIGINFO))
				continue; // ignored by whoever started the program: it stays so
			struct sigaction action
			{
			};
			action.sa_handler = signal == SIGXFSZ ? SIG_IGN : OnStopSignal;
			sigemptyset(&action.sa_mask);
			for (int other : handledSignals)
				sigaddset(&action.sa_mask, other); // one handler at a time
			action.sa_flags = SA_RESTART;
			sigaction(signal, &action, nullptr);
		}
		Windowing::SetStopCheck([] { return stopSignal != 0; });
	}

	InterruptToAbort::~InterruptToAbort()
	{
		Windowing::SetStopCheck(nullptr);
		for (int i = 0; i < kSignals; ++i)
			sigaction(handledSignals[i], &_previous[i], nullptr);
		target.store(nullptr);
		installed.store(false);
	}

	void InterruptToAbort::AbortThrough(Wendale::HostStandin::HostStandin* host)
	{
		target.store(host);
		if (host && stopSignal != 0)
			host->RequestAbort();
	}

	bool InterruptToAbort::Interrupted() const
	{
		return stopSignal != 0;
	}

	int InterruptToAbort::StopSignal() const
	{
		return stopSignal;
	}

	bool InterruptToAbort::Wait(int fd, short events, int milliseconds) const
	{
		pollfd ready{fd, events, 0};
		if (stopSignal != 0)
			return false;
		if (fd >= 0 && ::poll(&ready, 1, 0) > 0)
			return stopSignal == 0;
		// The stop signals are held from the check until ppoll lets them in, so that one
		// arriving in between still ends the wait.
		sigset_t stops, previous;
		sigemptyset(&stops);
		for (int signal : {SIGINT, SIGTERM, SIGHUP})
			sigaddset(&stops, signal);
		pthread_sigmask(SIG_BLOCK, &stops, &previous);
		if (stopSignal == 0)
		{
			timespec const duration{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
			::ppoll(&ready, fd >= 0 ? 1 : 0, milliseconds >= 0 ? &duration : nullptr, &previous);
		}
		pthread_sigmask(SIG_SETMASK, &previous, nullptr);
		return stopSignal == 0;
	}

} // namespace Wendale::HostProgram
