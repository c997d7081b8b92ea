#pragma once

// Programs the tests and benchmarks start: an argument vector, the program's
// path first, run with no shell between, so that no argument needs quoting.
// The environment, the working folder, resource limits, ignored signals and
// the standard streams are given as they are; standard error, and standard
// output unless it goes to a file, is captured.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wendale::TestSupport
{

	struct ProgramStart
	{
		// The whole environment is `environment` (NAME=value) and the test's own
		// sanitizer settings (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS,
		// TSAN_OPTIONS), or with `inheritEnvironment` those variables added over
		// the test's own.
		ProgramStart(std::vector<std::string> arguments, std::vector<std::string> environment = {},
					 bool inheritEnvironment = false)
			: arguments(std::move(arguments)), environment(std::move(environment)),
			  inheritEnvironment(inheritEnvironment)
		{
		}

		std::vector<std::string> arguments; // the program's path, then its arguments
		std::vector<std::string> environment;
		bool inheritEnvironment = false;
		std::string workingFolder; // "": the test's own
		bool pipeStandardInput = false; // a pipe the test writes (WriteInputAndClose); else /dev/null
		std::optional<std::string> standardInputFile; // the file standard input reads, in place of /dev/null
		std::optional<std::string> standardOutputFile; // the file standard output goes to; none: captured
		bool closeStandardOutput = false; // the program starts with standard output closed
		std::vector<std::pair<int, rlim_t>> limits; // resource and limit, set before the program starts
		std::vector<int> ignoredSignals; // signals the program starts with ignored
	};

	// One started program; destroying it kills the program if it still runs.
	class ChildProcess
	{
	public:
		explicit ChildProcess(ProgramStart const& start);
		~ChildProcess();
		ChildProcess(ChildProcess&& other) noexcept;
		ChildProcess(ChildProcess const&) = delete;
		ChildProcess& operator=(ChildProcess const&) = delete;
		ChildProcess& operator=(ChildProcess&&) = delete;

		// Writes to the program's standard input (ProgramStart::pipeStandardInput), then closes it.
		void WriteInputAndClose(std::vector<uint8_t> const& bytes);
		// Reads until standard error holds `text` or the time is up.
		bool WaitForError(std::string const& text, std::chrono::milliseconds limit);
		void Signal(int signal) const;
		pid_t Pid() const { return _pid; }

		// The exit status (-1 when the program did not exit by itself), once all
		// of its output is read.
		int Wait();
		// As Wait(), but a program still running after `limit` is killed: -2.
		int WaitAtMost(std::chrono::milliseconds limit);

		// Once Wait() returned: the signal that ended the program (0: it exited)
		// and its peak resident memory.
		int EndSignal() const { return _endSignal; }
		long PeakKiB() const { return _peakKiB; }
		// The processor time it took, in its own code and the system's, once it has ended.
		double CpuSeconds() const { return _cpuSeconds; }
		std::string const& Output() const { return _output; }
		std::string const& Error() const { return _error; }

	private:
		// Reads what is ready within `milliseconds`; false when both streams are at their end.
		bool Pump(int milliseconds);
		int Finish(int status, rusage const& usage);

		pid_t _pid = -1;
		int _outputPipe = -1;
		int _errorPipe = -1;
		int _inputPipe = -1;
		int _endSignal = 0;
		long _peakKiB = 0;
		double _cpuSeconds = 0;
		std::string _output;
		std::string _error;
	};

	struct ProgramResult
	{
		int status = -1; // the exit status; -1 when a signal ended the program
		int signal = 0; // the signal that ended it
		std::string out;
		std::string err;
		long peakKiB = 0;
		double cpuSeconds = 0;
	};

	// Runs the program to its end.
	ProgramResult RunProgram(ProgramStart const& start);

} // namespace Wendale::TestSupport
