#include "InterruptToAbort.h"

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		std::atomic<Wendale::HostStandin::HostStandin*> target{nullptr};
		std::atomic<bool> installed{false};
		volatile std::sig_atomic_t interrupted = 0;

		static_assert(std::atomic<Wendale::HostStandin::HostStandin*>::is_always_lock_free,
					  "the signal handler reads the stand-in's address");

		extern "C" void AskToAbort(int)
		{
			interrupted = 1;
			if (Wendale::HostStandin::HostStandin* host = target.load())
				host->RequestAbort();
		}

	} // namespace

	InterruptToAbort::InterruptToAbort()
	{
		if (installed.exchange(true))
			throw std::logic_error("only one run at a time can take Ctrl-C");
		interrupted = 0;
		struct sigaction action
		{
		};
		action.sa_handler = AskToAbort;
		sigemptyset(&action.sa_mask);
		action.sa_flags = SA_RESETHAND | SA_RESTART;
		sigaction(SIGINT, &action, &previousInterrupt);
		sigaction(SIGTERM, &action, &previousTerminate);
	}

	InterruptToAbort::~InterruptToAbort()
	{
		sigaction(SIGINT, &previousInterrupt, nullptr);
		sigaction(SIGTERM, &previousTerminate, nullptr);
		target.store(nullptr);
		installed.store(false);
	}

	void InterruptToAbort::AbortThrough(Wendale::HostStandin::HostStandin* host)
	{
		target.store(host);
		if (host && interrupted)
			host->RequestAbort();
	}

	bool InterruptToAbort::Interrupted() const
	{
		return interrupted != 0;
	}

} // namespace Wendale::HostProgram
