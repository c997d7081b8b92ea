/*
 * Opens web addresses by spawning an opener program and waiting for it. ICStart allocates an
 * instance that only records the signature, and ICStop frees it. ICLaunchURL checks the selection,
 * copies it into a string and passes it to OpenAddress, which spawns the opener with posix_spawnp
 * and polls until the opener exits or the time limit passes. Openers that outlive the limit go
 * into a mutex-guarded list and are reaped without waiting at the start of each later launch.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "InternetConfig.h"

// Passed to posix_spawnp so the opener inherits this process's environment.
extern char** environ;

struct ICInstanceObject
{
	OSType signature;
};

namespace
{
	// Openers still running when their launch gave up waiting; collected at
	// later launches so that they leave no zombie processes behind.
	std::mutex pendingOpenersMutex;
	std::vector<pid_t> pendingOpeners;

	void CollectFinishedOpeners()
	{
		std::lock_guard<std::mutex> lock(pendingOpenersMutex);
		for (std::vector<pid_t>::iterator it = pendingOpeners.begin(); it != pendingOpeners.end();)
		{
			// With WNOHANG, 0 means still running; any other result, a reaped exit or an error,
			// drops the pid from the list.
			if (waitpid(*it, nullptr, WNOHANG) == 0)
				++it;
			else
				it = pendingOpeners.erase(it);
		}
	}

	std::string GetOpener()
	{
		char const* chosen = std::getenv(kURLOpenerVariable);
		return chosen != nullptr && *chosen != '\0' ? chosen : "xdg-open";
	}

	// Waits for the process within the time limit; true when it exited with status 0.
	bool WaitForSuccess(pid_t process)
	{
		std::chrono::steady_clock::time_point const deadline =
			std::chrono::steady_clock::now() + std::chrono::milliseconds(kURLOpenerTimeLimitInMilliseconds);
		for (;;)
		{
			int status = 0;
			// Polling with WNOHANG instead of a blocking wait lets the deadline apply; an EINTR
			// error simply tries again.
			pid_t const finished = waitpid(process, &status, WNOHANG);
			if (finished == process)
				return WIFEXITED(status) && WEXITSTATUS(status) == 0;
			if (finished < 0 && errno != EINTR)
				return false;
			if (std::chrono::steady_clock::now() >= deadline)
			{
				std::lock_guard<std::mutex> lock(pendingOpenersMutex);
				// The timed-out process is reaped later by CollectFinishedOpeners.
				pendingOpeners.push_back(process);
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	}

	bool OpenAddress(std::string const& address)
	{
		CollectFinishedOpeners();
		std::string opener = GetOpener();
		std::string argument = address;
		// posix_spawnp takes non-const char pointers, so writable copies of the opener and the
		// address are passed; the opener's name is also argv[0] and is looked up on PATH.
		char* arguments[] = {&opener[0], &argument[0], nullptr};
		pid_t process = 0;
		if (posix_spawnp(&process, opener.c_str(), nullptr, nullptr, arguments, environ) != 0)
			return false;
		return WaitForSuccess(process);
	}
}

OSStatus ICStart(ICInstance* instance, OSType signature)
{
	if (instance == nullptr)
		return paramErr;
	*instance = new ICInstanceObject{signature};
	return noErr;
}

OSStatus ICStop(ICInstance instance)
{
	delete instance;
	return noErr;
}

OSStatus ICLaunchURL(ICInstance instance, ConstStr255Param, void const* data, long length, long* selectionStart,
					 long* selectionEnd)
{
	if (instance == nullptr || data == nullptr || length < 0)
		return paramErr;
	long const start = selectionStart == nullptr ? 0 : *selectionStart;
	// A null end of the selection defaults to the start or the end of the text; data[start, end)
	// must be non-empty and within length.
	long const end = selectionEnd == nullptr ? length : *selectionEnd;
	if (start < 0 || end > length || start >= end)
		return icNoURLErr;
	std::string const address(static_cast<char const*>(data) + start, static_cast<std::size_t>(end - start));
	// A zero byte would end the C argument early, so such text is rejected.
	if (address.find('\0') != std::string::npos)
		return icNoURLErr;
	return OpenAddress(address) ? static_cast<OSStatus>(noErr) : static_cast<OSStatus>(icInternalErr);
}
