// One run of a filter on an image file: read the input (and the selection), check that
// the filter takes the image's mode, let the host stand-in run the filter without its
// dialog (or with it, when asked), and write the output (and the recorded action) only
// when the run succeeded.
// Outputs go through temporary files renamed into place (or, for standard output, a
// named pipe or a device, copied out) at the very end, so a failed or interrupted run
// leaves every existing file as it was; the input is only read (see OutputDestination.h
// and InputFile.h). The input, the selection, the output and the action file must be four
// different files.
// Signals stop the run as InterruptToAbort.h says; the write stops between rows, a wait
// on a stream at once.
#pragma once

#include "HostDescriptor.h"
#include "HostImage.h"
#include "ImageFile.h"
#include "PluginBundle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Wendale::HostProgram
{

	enum class RunPhase { Reading, Filtering, Writing };
	char const* PhaseName(RunPhase phase); // "reading", ...

	struct FilterJob
	{
		std::string inputPath; // "-": standard input
		std::string outputPath; // its extension names the format; "-": standard output
		std::optional<Wendale::ImageIO::ImageFileFormat> outputFormat; // in place of the extension's
		std::optional<std::string> selectionPath; // a greyscale mask of the image's size
		std::optional<std::string> recordPath; // where the run's action file goes
		// The descriptor handed to the filter with play information "no dialog"; without
		// one the filter runs from its stored settings or its defaults.
		std::optional<Wendale::HostStandin::Descriptor> parameters;
		// The values among them that the user gave (on the command line or in a replayed
		// action file): warnings name only these, never a default or a stored value.
		Wendale::HostStandin::Descriptor givenParameters;
		// Those of them that come from the replayed action file, and its name.
		Wendale::HostStandin::Descriptor replayedParameters;
		std::optional<std::string> replayPath;
		// Inputs (and the selection) larger than this are refused before they are read.
		std::uint32_t maxMegapixels = Wendale::ImageIO::kDefaultMaxMegapixels;
		int jpegQuality = Wendale::ImageIO::kDefaultJpegQuality; // of a JPEG output
		// Progress of each phase: reading reports its start and end, filtering the filter's
		// reports, writing its rows.
		std::function<void(RunPhase phase, int32_t done, int32_t total)> progress;
		std::function<void(std::string const&)> warn; // protocol problems, given values the filter changed
		// Metadata of the input or the outputs left out (damaged, or not held by the output's
		// format): one line naming the file.
		std::function<void(std::string const&)> warnAboutMetadata;
		// A line the filter has for the user about the run (what it decided in the user's
		// place), as the filter wrote it.
		std::function<void(std::string const&)> message;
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
	// that cannot be read or written, an image above the size limit, a mode the filter does
	// not take, a bad selection, two roles given one file (kExitUsage), a failed run
	// (kExitFailure), one cancelled by the filter (kExitCancelled) or one stopped by a signal
	// (128 + its number). Running out of memory anywhere is "<file>: not enough memory to ...",
	// naming the input while reading and filtering and the output while writing.
	FilterJobTimes RunFilterJob(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job);

} // namespace Wendale::HostProgram
