// One run of a filter on an image file: read the input (and the selection), check that
// the filter takes the image's mode, let the host stand-in run the filter without its
// dialog (or with it, when asked), and write the output (and the recorded action) only
// when the run succeeded.
// Outputs go through temporary files renamed into place at the very end, so a failed or
// interrupted run leaves every existing file as it was; the input is only read.
#ifndef WENDALE_FILTERHOST_FILTER_RUN_H
#define WENDALE_FILTERHOST_FILTER_RUN_H

#include "HostDescriptor.h"
#include "PluginBundle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Wendale::HostProgram
{

	struct FilterJob
	{
		std::string inputPath;
		std::string outputPath; // its extension names the format
		std::optional<std::string> selectionPath; // a greyscale mask of the image's size
		std::optional<std::string> recordPath; // where the run's action file goes
		// The descriptor handed to the filter with play information "no dialog"; without
		// one the filter runs from its stored settings or its defaults.
		std::optional<Wendale::HostStandin::Descriptor> parameters;
		std::function<void(int32_t done, int32_t total)> progress; // the filter's reports
		std::function<void(std::string const&)> warn; // protocol problems seen
		// Show the filter's dialog (with the parameters above as its start) on the
		// windowing backend installed; Cancel there ends the job with kExitCancelled.
		bool showDialog = false;
	};

	struct FilterJobTimes
	{
		double read = 0; // seconds reading the input and the selection
		double filter = 0; // seconds in the filter
		double write = 0; // seconds writing the outputs
	};

	// Throws ProgramError (or Wendale::ImageIO::ImageFileError) naming the file at fault: an image
	// that cannot be read or written, a mode the filter does not take, a bad selection, a
	// failed run (kExitFailure) or one stopped by Ctrl-C (kExitInterrupted).
	FilterJobTimes RunFilterJob(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job);

} // namespace Wendale::HostProgram

#endif
