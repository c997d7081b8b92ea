#include "FilterRun.h"

#include "DocumentImages.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "InterruptToAbort.h"
#include "PendingOutputFile.h"
#include "ProgramError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::Document;
		using Wendale::HostStandin::HostStandin;
		using Wendale::ImageIO::HostImage;

		class Stopwatch
		{
		public:
			double Lap()
			{
				auto const now = std::chrono::steady_clock::now();
				double const seconds = std::chrono::duration<double>(now - start).count();
				start = now;
				return seconds;
			}

		private:
			std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
		};

		std::string FolderOf(std::string const& path)
		{
			std::size_t const slash = path.find_last_of('/');
			if (slash == std::string::npos)
				return ".";
			return slash == 0 ? "/" : path.substr(0, slash);
		}

		// Refuses, before any work is done, an output that cannot be made or that is the input.
		void CheckOutputPath(std::string const& path, std::string const& inputPath)
		{
			std::string const folder = FolderOf(path);
			if (::access(folder.c_str(), W_OK) != 0)
				throw ProgramError(path + ": cannot write into the folder \"" + folder + "\"");
			struct stat output
			{
			}, input{};
			if (::stat(path.c_str(), &output) != 0)
				return;
			if (S_ISDIR(output.st_mode))
				throw ProgramError(path + ": is a folder, not a file", kExitUsage);
			if (::stat(inputPath.c_str(), &input) == 0 && output.st_dev == input.st_dev &&
				output.st_ino == input.st_ino)
				throw ProgramError(path + ": is the input file; write the result to another file", kExitUsage);
		}

		std::string ResultText(short result)
		{
			switch (result)
			{
				case kWPErrorReported:
					return "stopped with an error";
				case kWPUserCancelled:
					return "was cancelled";
				case kWPOutOfMemory:
					return "ran out of memory";
				default:
					return "failed (result " + std::to_string(result) + ")";
			}
		}

		struct RunOutcome
		{
			short result = 0;
			std::optional<Descriptor> written;
		};

		RunOutcome RunInStandin(Wendale::HostStandin::PluginBundle const& filter, Document& document,
								FilterJob const& job, InterruptToAbort& interrupt)
		{
			Wendale::HostStandin::HostOptions options;
			options.bigDocument = true;
			options.descriptorBlock = true;
			options.playInfo = job.showDialog ? kWPPlayWithDialog : kWPPlayWithoutDialog;
			options.descriptor = job.parameters;
			options.offerDisplayPixels = job.showDialog;
			options.progressListener = job.progress;
			HostStandin host(document, options);
			interrupt.AbortThrough(&host);
			RunOutcome outcome;
			outcome.result = host.Run(filter);
			interrupt.AbortThrough(nullptr);
			outcome.written = host.RecordedDescriptor();
			if (job.warn)
				for (std::string const& problem : host.Problems())
					job.warn("\"" + filter.Properties().productName + "\" misused the host: " + problem);
			return outcome;
		}

		void WriteOutputs(Document const& document, HostImage const& metadata, FilterJob const& job,
						  std::optional<Descriptor> const& action, InterruptToAbort const& interrupt)
		{
			Wendale::ImageIO::ImageFileFormat const format = Wendale::ImageIO::OutputFormatFor(job.outputPath);
			Wendale::ImageIO::PendingOutputFile output(job.outputPath);
			try
			{
				Wendale::ImageIO::WriteImageFileAs(ImageFromDocument(document, metadata), format,
												   output.TemporaryPath());
			}
			catch (Wendale::ImageIO::ImageFileError const& error)
			{
				throw Wendale::ImageIO::ImageFileError(job.outputPath, error.Problem());
			}
			std::unique_ptr<Wendale::ImageIO::PendingOutputFile> record;
			if (job.recordPath)
			{
				record = std::make_unique<Wendale::ImageIO::PendingOutputFile>(*job.recordPath);
				try
				{
					action->SaveToFile(record->TemporaryPath());
				}
				catch (std::runtime_error const&)
				{
					throw ProgramError(*job.recordPath + ": cannot write the action file");
				}
			}
			if (interrupt.Interrupted())
				throw ProgramError(job.outputPath + ": interrupted; nothing written", kExitInterrupted);
			output.Commit();
			if (record)
				record->Commit();
		}

	} // namespace

	FilterJobTimes RunFilterJob(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job)
	{
		Wendale::HostStandin::PluginProperties const& properties = filter.Properties();
		Wendale::ImageIO::OutputFormatFor(job.outputPath);
		CheckOutputPath(job.outputPath, job.inputPath);
		if (job.recordPath)
			CheckOutputPath(*job.recordPath, job.inputPath);

		FilterJobTimes times;
		Stopwatch stopwatch;
		std::optional<Document> document;
		HostImage metadata; // the input's EXIF and ICC, without its pixels
		{
			HostImage const image = Wendale::ImageIO::ReadImageFile(job.inputPath);
			int16_t const mode = ModeOfImage(image);
			if (!properties.AcceptsMode(mode))
				throw ProgramError(job.inputPath + ": \"" + properties.productName + "\" does not take " +
								   ModeName(mode) + " images");
			metadata.SetExif(image.Exif());
			metadata.SetIccProfile(image.IccProfile());
			document.emplace(DocumentFromImage(image));
		}
		if (job.selectionPath)
			document->SetSelection(ReadSelectionMask(*job.selectionPath, document->Width(), document->Height()));
		times.read = stopwatch.Lap();

		InterruptToAbort interrupt;
		RunOutcome const outcome = RunInStandin(filter, *document, job, interrupt);
		times.filter = stopwatch.Lap();
		if (interrupt.Interrupted())
			throw ProgramError(job.outputPath + ": interrupted; nothing written", kExitInterrupted);
		if (outcome.result != kWPNoError)
			throw ProgramError(job.inputPath + ": \"" + properties.productName + "\" " + ResultText(outcome.result) +
								   "; nothing written",
							   outcome.result == kWPUserCancelled ? kExitCancelled : kExitFailure);

		// The filter's own record of the run, or else what it was given.
		std::optional<Descriptor> const action = outcome.written ? outcome.written : job.parameters;
		if (job.recordPath && !action)
			throw ProgramError(*job.recordPath + ": the filter recorded no parameters; nothing written");
		WriteOutputs(*document, metadata, job, action, interrupt);
		times.write = stopwatch.Lap();
		return times;
	}

} // namespace Wendale::HostProgram
