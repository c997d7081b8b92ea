/*
 * Starts a program with fork and execve from an argument vector, connects its standard streams to
 * pipes, files or /dev/null, and gathers what it writes to standard output and error. The
 * constructor builds every argv and envp string before fork, so the child only has to call
 * async-signal-safe functions. A fourth close-on-exec pipe carries the child's errno back when a
 * step before exec fails, and end of file on that pipe means exec succeeded. Pump polls the open
 * read ends and appends to _output and _error; WriteInputAndClose, WaitForError, Wait and
 * WaitAtMost all call it, so output is read while the test writes or waits, and Finish records
 * status, signal, peak memory and processor time once wait4 has reaped the child.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace Wendale::TestSupport
{
	namespace
	{
		// Builds the null-terminated pointer array execve wants, pointing into the strings' own
		// buffers; the pointers stay valid only while `texts` lives unchanged, so the constructor
		// keeps its copies of the arguments and environment alive across fork.
		std::vector<char*> Pointers(std::vector<std::string>& texts)
		{
			std::vector<char*> pointers;
			for (std::string& text : texts)
				pointers.push_back(text.data());
			pointers.push_back(nullptr);
			return pointers;
		}

		// Marking the descriptor -1 means a second call on the same end, or a call on an end never
		// opened, does nothing.
		void Close(int& descriptor)
		{
			if (descriptor >= 0)
				::close(descriptor);
			descriptor = -1;
		}

		// Both ends close on exec, so that programs started at the same time keep none.
		void OpenPipe(int ends[2])
		{
			if (::pipe2(ends, O_CLOEXEC) != 0)
				throw std::runtime_error(std::string("no pipe: ") + std::strerror(errno));
		}

		// The child between fork and exec: async-signal-safe calls only. On
		// failure the errno goes back through `report`.
		[[noreturn]] void StartChild(ProgramStart const& start, int const input[2], int const output[2],
									 int const error[2], int report, char* const* argv, char* const* envp,
									 int inputFile, int outputFile)
		{
			// A file named for standard input takes precedence over the pipe; with neither,
			// /dev/null is opened here in the child.
			if (inputFile < 0)
				inputFile = start.pipeStandardInput ? input[0] : ::open("/dev/null", O_RDONLY);
			// dup2 gives the copy on 0, 1 or 2 without close-on-exec, so those copies survive
			// execve while the original pipe and file descriptors close; each later step runs only
			// while `done` still holds.
			bool done = inputFile >= 0 && ::dup2(inputFile, STDIN_FILENO) >= 0;
			if (start.closeStandardOutput)
				::close(STDOUT_FILENO);
			else
				done = done && ::dup2(outputFile >= 0 ? outputFile : output[1], STDOUT_FILENO) >= 0;
			done = done && ::dup2(error[1], STDERR_FILENO) >= 0;
			// An empty working folder leaves the test's own in place.
			done = done && (start.workingFolder.empty() || ::chdir(start.workingFolder.c_str()) == 0);
			for (auto const& [resource, value] : start.limits)
			{
				// Both the soft and the hard limit take the value, so the program cannot raise it
				// again.
				rlimit const limit{value, value};
				done = done && ::setrlimit(resource, &limit) == 0;
			}
			for (int signal : start.ignoredSignals)
				::signal(signal, SIG_IGN);
			// execve returns only when it fails, so reaching the next line means exec or an
			// earlier step failed, and errno is sent to the parent through `report` before the
			// child exits with 127.
			if (done)
				::execve(argv[0], argv, envp);
			int const failure = errno;
			ssize_t const written = ::write(report, &failure, sizeof failure);
			static_cast<void>(written);
			::_exit(127);
		}
	}

	ChildProcess::ChildProcess(ProgramStart const& start)
	{
		// execve needs the program's path as argv[0], so an empty argument vector is rejected
		// before anything is opened.
		if (start.arguments.empty())
			throw std::invalid_argument("no program to start");
		std::vector<std::string> arguments = start.arguments;
		std::vector<std::string> environment;
		if (start.inheritEnvironment)
			for (char** variable = environ; *variable != nullptr; ++variable)
				environment.emplace_back(*variable);
		else
			// The sanitizers' settings reach the child as they reach the test, so that a
			// program started by a test of a sanitizer build runs as the test does,
			// unless the start gives its own.
			for (std::string const name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
			{
				char const* const value = std::getenv(name.c_str());
				// A variable counts as given when some entry begins with NAME=, e.g.
				// "ASAN_OPTIONS=given" keeps the test's own ASAN_OPTIONS out, so the program sees
				// only one.
				bool const given = std::any_of(start.environment.begin(), start.environment.end(),
											   [&name](std::string const& v) { return v.rfind(name + "=", 0) == 0; });
				if (value != nullptr && !given)
					environment.push_back(name + "=" + value);
			}
		// The start's variables come after the inherited or sanitizer ones.
		environment.insert(environment.end(), start.environment.begin(), start.environment.end());
		std::vector<char*> const argv = Pointers(arguments);
		std::vector<char*> const envp = Pointers(environment);

		int input[2] = {-1, -1};
		int output[2] = {-1, -1};
		int error[2] = {-1, -1};
		int report[2] = {-1, -1};
		int inputFile = -1;
		if (start.standardInputFile)
		{
			// O_CLOEXEC keeps these descriptors out of the program itself; the child reaches them
			// only through its dup2 copies.
			inputFile = ::open(start.standardInputFile->c_str(), O_RDONLY | O_CLOEXEC);
			if (inputFile < 0)
				throw std::runtime_error("cannot open " + *start.standardInputFile);
		}
		int outputFile = -1;
		if (start.standardOutputFile)
		{
			// The output file is created with mode 0600, or emptied if it exists.
			outputFile = ::open(start.standardOutputFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
			if (outputFile < 0)
			{
				Close(inputFile);
				throw std::runtime_error("cannot open " + *start.standardOutputFile);
			}
		}
		else if (!start.closeStandardOutput)
			OpenPipe(output);
		if (start.pipeStandardInput)
			OpenPipe(input);
		// Standard error is always captured, and `report` is always opened, since the constructor
		// reads it to learn whether exec succeeded.
		OpenPipe(error);
		OpenPipe(report);

		_pid = ::fork();
		if (_pid == 0)
			StartChild(start, input, output, error, report[1], argv.data(), envp.data(), inputFile, outputFile);
		// The parent closes the child's ends at once: with output[1] and error[1] still open Pump
		// would never see end of file, and with report[1] open the read below would block even
		// after exec succeeded. The child never reaches this loop.
		for (int* end : {&input[0], &output[1], &error[1], &report[1], &inputFile, &outputFile})
			Close(*end);
		_inputPipe = input[1];
		// Non-blocking, so a write into a full pipe returns EAGAIN instead of stopping the test.
		if (_inputPipe >= 0) // written a part at a time while the output is read
			::fcntl(_inputPipe, F_SETFL, O_NONBLOCK);
		_outputPipe = output[0];
		_errorPipe = error[0];
		int failure = 0;
		// The read returns 0 once execve closes the child's copy of report[1], and a whole int
		// only when the child sent its errno; a fork failure skips the read.
		bool const failed = _pid < 0 || ::read(report[0], &failure, sizeof failure) == sizeof failure;
		Close(report[0]);
		if (failed)
		{
			// A fork failure left its error in errno; otherwise the child's errno is used.
			std::string const why = std::strerror(_pid < 0 ? errno : failure);
			// The child has already exited with 127, so Wait reaps it and clears _pid before the
			// throw.
			if (_pid > 0)
				Wait();
			Close(_inputPipe);
			Close(_outputPipe);
			Close(_errorPipe);
			throw std::runtime_error("cannot start " + start.arguments.front() + ": " + why);
		}
	}

	// The moved-from object keeps _pid and its descriptors at -1, so its destructor neither kills
	// nor closes anything the new one owns.
	ChildProcess::ChildProcess(ChildProcess&& other) noexcept
		: _pid(std::exchange(other._pid, -1)), _outputPipe(std::exchange(other._outputPipe, -1)),
		  _errorPipe(std::exchange(other._errorPipe, -1)), _inputPipe(std::exchange(other._inputPipe, -1)),
		  _endSignal(other._endSignal), _peakKiB(other._peakKiB), _cpuSeconds(other._cpuSeconds),
		  _output(std::move(other._output)), _error(std::move(other._error))
	{
	}

	ChildProcess::~ChildProcess()
	{
		// A program still running is killed and reaped, so no child outlives the object; Wait also
		// drains and closes the pipes.
		if (_pid > 0)
		{
			::kill(_pid, SIGKILL);
			Close(_inputPipe);
			Wait();
		}
		Close(_inputPipe);
		Close(_outputPipe);
		Close(_errorPipe);
	}

	void ChildProcess::WriteInputAndClose(std::vector<uint8_t> const& bytes)
	{
		// The program's output is read meanwhile, so that neither side waits on a full pipe.
		for (std::size_t done = 0; _inputPipe >= 0 && done < bytes.size();)
		{
			// Waits at most 10 ms for room in the pipe; the write may still take only part, and
			// EAGAIN or EINTR leave `done` unchanged so the loop tries again, while any other
			// error, such as the program having closed its input, ends the loop.
			pollfd p{_inputPipe, POLLOUT, 0};
			if (::poll(&p, 1, 10) > 0)
			{
				ssize_t const put = ::write(_inputPipe, bytes.data() + done, bytes.size() - done);
				if (put < 0 && errno != EAGAIN && errno != EINTR)
					break;
				done += static_cast<std::size_t>(std::max<ssize_t>(put, 0));
			}
			// Reading what is ready lets the program go on writing, and so go on reading its
			// input.
			Pump(0);
		}
		// Closing gives the program end of file on standard input; without a pipe the loop never
		// ran and this does nothing.
		Close(_inputPipe);
	}

	bool ChildProcess::WaitForError(std::string const& text, std::chrono::milliseconds limit)
	{
		auto const end = std::chrono::steady_clock::now() + limit;
		// Each turn waits in Pump only for the time left, e.g. 300 ms when a 500 ms limit began
		// 200 ms ago; the text is searched once more when the time is up or both streams have
		// ended.
		while (_error.find(text) == std::string::npos)
		{
			auto const left =
				std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
			if (left.count() <= 0 || !Pump(static_cast<int>(left.count())))
				return _error.find(text) != std::string::npos;
		}
		return true;
	}

	void ChildProcess::Signal(int signal) const
	{
		if (_pid > 0)
			::kill(_pid, signal);
	}

	bool ChildProcess::Pump(int milliseconds)
	{
		// Only open streams go into the poll set, so a stream that has reached its end is no
		// longer polled.
		std::pair<int*, std::string*> const streams[] = {{&_outputPipe, &_output}, {&_errorPipe, &_error}};
		pollfd polls[2];
		nfds_t count = 0;
		for (auto const& stream : streams)
			if (*stream.first >= 0)
				polls[count++] = pollfd{*stream.first, POLLIN, 0};
		if (count == 0)
			return false;
		// A timeout or a poll error returns true, since the streams may still have data later.
		if (::poll(polls, count, milliseconds) <= 0)
			return true;
		for (auto const& [descriptor, text] : streams)
		{
			for (nfds_t i = 0; i < count; ++i)
			{
				// Entries are matched by descriptor, since a closed output stream moves standard
				// error into the first poll slot.
				if (polls[i].fd != *descriptor || polls[i].revents == 0)
					continue;
				char buffer[1 << 16]; // a whole pipe at a time
				// Up to 64 KiB is read per ready stream per call; end of file or an error other
				// than EINTR closes that stream, which is what finally makes Pump return false.
				ssize_t const got = ::read(*descriptor, buffer, sizeof buffer);
				if (got > 0)
					text->append(buffer, static_cast<std::size_t>(got));
				else if (got == 0 || errno != EINTR)
					Close(*descriptor);
			}
		}
		return true;
	}

	int ChildProcess::Finish(int status, rusage const& usage)
	{
		// Clearing _pid marks the child reaped, so the destructor and Signal leave it alone.
		_pid = -1;
		// On Linux ru_maxrss is counted in KiB.
		_peakKiB = usage.ru_maxrss;
		// Seconds and microseconds are summed separately, e.g. 1 s 500000 µs of user time and 0 s
		// 700000 µs of system time give 1 + 1.2 = 2.2 seconds.
		_cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
					  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
		// A program ended by a signal gives that signal here and -1 as its status.
		_endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	int ChildProcess::Wait()
	{
		// Standard input is closed first, so a program that reads to its end can finish; Pump(-1)
		// then blocks until both streams reach end of file.
		Close(_inputPipe);
		while (Pump(-1))
		{
		}
		int status = 0;
		rusage usage{};
		// wait4 is retried when a signal interrupts it.
		while (::wait4(_pid, &status, 0, &usage) < 0 && errno == EINTR)
		{
		}
		return Finish(status, usage);
	}

	int ChildProcess::WaitAtMost(std::chrono::milliseconds limit)
	{
		auto const end = std::chrono::steady_clock::now() + limit;
		int status = 0;
		rusage usage{};
		// WNOHANG makes wait4 return 0 while the program runs, so its end is checked about every
		// 10 ms.
		while (::wait4(_pid, &status, WNOHANG, &usage) == 0)
		{
			if (std::chrono::steady_clock::now() > end)
			{
				::kill(_pid, SIGKILL);
				Wait();
				return -2;
			}
			// When both streams have ended Pump returns at once, so the sleep keeps the loop from
			// spinning.
			if (!Pump(10))
				::usleep(10000);
		}
		// After the program has exited, whatever it left in the pipes is read until both streams
		// end.
		while (Pump(0))
		{
		}
		return Finish(status, usage);
	}

	ProgramResult RunProgram(ProgramStart const& start)
	{
		// The process is waited for before its output is copied, so its destructor has nothing
		// left to kill.
		ChildProcess process(start);
		ProgramResult result;
		result.status = process.Wait();
		result.signal = process.EndSignal();
		result.out = process.Output();
		result.err = process.Error();
		result.peakKiB = process.PeakKiB();
		result.cpuSeconds = process.CpuSeconds();
		return result;
	}

} // namespace Wendale::TestSupport
