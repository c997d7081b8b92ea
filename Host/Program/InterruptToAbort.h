// Ctrl-C during a run: while the object lives, SIGINT and SIGTERM are noted, and ask the
// host stand-in named by AbortThrough to answer the filter's abort callback with "stop"
// (the stand-in's user abort is safe to set from a signal handler). The first signal only
// asks; the handlers are then back to their defaults, so a second Ctrl-C ends a filter
// that never polls.
#ifndef WENDALE_FILTERHOST_INTERRUPT_TO_ABORT_H
#define WENDALE_FILTERHOST_INTERRUPT_TO_ABORT_H

#include "HostStandin.h"

#include <signal.h>

namespace Wendale::HostProgram
{

	class InterruptToAbort
	{
	public:
		InterruptToAbort();
		// The stand-in whose user abort a signal sets (null: none); one that comes while
		// none is named is still noted.
		void AbortThrough(Wendale::HostStandin::HostStandin* host);
		~InterruptToAbort(); // restores the handlers that were there
		InterruptToAbort(InterruptToAbort const&) = delete;
		InterruptToAbort& operator=(InterruptToAbort const&) = delete;

		// Whether a signal came while the object lived.
		bool Interrupted() const;

	private:
		struct sigaction previousInterrupt
		{
		};
		struct sigaction previousTerminate
		{
		};
	};

} // namespace Wendale::HostProgram

#endif
