// Stopping a run by a signal. While the object lives:
//  - SIGINT (Ctrl-C), SIGTERM and SIGHUP ask the run to stop: the signal is noted, and the
//    host stand-in named by AbortThrough answers the filter's abort callback with "stop"
//    (its user abort is safe to set from a signal handler); the writers poll StopAsked()
//    between rows; a dialog the filter shows is cancelled as by its Cancel button (the
//    windowing's modal loops ask after every turn). The run then unwinds, its temporary
//    files removed, and the program
//    ends with 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM).
//  - A second such signal, or SIGQUIT, ends the process at once, the way the signal
//    does by default, after removing every temporary output file.
//  - SIGXFSZ is ignored, so a write over the file-size limit fails with an error (and
//    its temporary file is removed) instead of ending the process.
//  - Waits on a stream (a pipe with no writer, or whose reader does not read) go through
//    Wait(), which a stop signal ends at once.
// A signal the parent left ignored (nohup, a job started with '&') stays ignored. The
// destructor restores the dispositions that were there.
#pragma once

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
		~InterruptToAbort();
		InterruptToAbort(InterruptToAbort const&) = delete;
		InterruptToAbort& operator=(InterruptToAbort const&) = delete;

		// Whether a signal asked the run to stop while the object lived.
		bool Interrupted() const;
		// The signal that asked (0: none).
		int StopSignal() const;

		// Waits until the descriptor is ready for `events` (POLLIN, POLLOUT; a hang-up or an
		// error counts as ready), or with fd -1 for `milliseconds`; false, at once, when a
		// stop signal has asked the run to stop, before the wait or during it.
		bool Wait(int fd, short events, int milliseconds = -1) const;

	private:
		static constexpr int kSignals = 5;
		struct sigaction _previous[kSignals] = {};
	};

} // namespace Wendale::HostProgram
