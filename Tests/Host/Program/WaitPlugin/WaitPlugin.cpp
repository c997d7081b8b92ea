// A filter that does nothing but wait to be stopped: its start selector reports progress,
// says on standard error that it waits, and polls the abort callback until the host says
// stop (or half a minute has passed). For the tests of Ctrl-C in a running program.
#include "PluginAPI.h"

#include <stdio.h>
#include <time.h>

namespace
{

	short WaitForAbort(FilterRecord& record)
	{
		record.progressProc(0, 1);
		fputs("TestWait: waiting to be stopped\n", stderr);
		fflush(stderr);
		timespec const pause{0, 10 * 1000 * 1000};
		for (int polls = 0; polls < 3000; ++polls)
		{
			if (record.abortProc())
				return kWPErrorReported;
			nanosleep(&pause, nullptr);
		}
		return kWPErrorReported;
	}

} // namespace

extern "C" WP_EXPORT void PluginMain(short selector, FilterRecord* record, long*, short* result)
{
	*result = selector == kWPSelectorStart ? WaitForAbort(*record) : short{kWPNoError};
}
