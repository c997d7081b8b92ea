// The error that ends a command of the host program: one line for standard error,
// naming the file or argument at fault, and the exit status the program then answers.
#pragma once

#include <stdexcept>
#include <string>

namespace Wendale::HostProgram
{

	enum ExitStatus : int {
		kExitSuccess = 0,
		kExitFailure = 1, // the run failed: an image file, the filter or the output
		kExitUsage = 2, // the command line: an option, a filter name, a parameter
		kExitCancelled = 3, // the filter was cancelled by its user (its dialog's Cancel)
		kExitInterrupted = 130, // stopped by Ctrl-C (128 + SIGINT); other signals: 128 + their number
		kExitTerminated = 143 // stopped by SIGTERM (128 + SIGTERM)
	};

	class ProgramError : public std::runtime_error
	{
	public:
		ProgramError(std::string const& what, ExitStatus status = kExitFailure)
			: std::runtime_error(what), _status(status)
		{
		}
		ExitStatus Status() const { return _status; }

	private:
		ExitStatus _status;
	};

} // namespace Wendale::HostProgram
