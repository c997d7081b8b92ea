#include "FilterRun.h"

#include "CodecSupport.h"
#include "DistinctFiles.h"
#include "DocumentImages.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "ImageFileWarnings.h"
#include "InputFile.h"
#include "InterruptToAbort.h"
#include "PendingOutputFile.h"
#include "ProgramError.h"
#include "RunParameters.h"
#include "UnnamedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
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

		// Refuses, before any work is done, an output that cannot be made.
		void CheckOutputPath(std::string const& path)
		{
			std::string const folder = FolderOf(path);
			if (::access(folder.c_str(), W_OK) != 0)
				throw ProgramError(path + ": cannot write into the folder \"" + folder + "\"");
			struct stat output
			{
			};
			if (::stat(path.c_str(), &output) == 0 && S_ISDIR(output.st_mode))
				throw ProgramError(path + ": is a folder, not a file", kExitUsage);
		}

		std::string OutputName(std::string const& path)
		{
			return path == "-" ? "standard output" : path;
		}

		// Where the image goes: a file, through a pending temporary file beside it, or
		// standard output, through an unnamed file copied out once the image is complete
		// (the writers need to seek, and a stopped run must leave nothing half written).
		class ImageDestination
		{
		public:
			explicit ImageDestination(std::string const& path)
			{
				if (path == "-")
					stream = std::make_unique<UnnamedFile>(OutputName(path));
				else
					pending = std::make_unique<Wendale::ImageIO::PendingOutputFile>(path);
			}
			std::string WritePath() const { return stream ? stream->Path() : pending->TemporaryPath(); }
			void Commit()
			{
				if (pending)
					return pending->Commit();
				::lseek(stream->Descriptor(), 0, SEEK_SET);
				CopyAll(stream->Descriptor(), STDOUT_FILENO, OutputName("-"), UINT64_MAX);
			}

		private:
			std::unique_ptr<Wendale::ImageIO::PendingOutputFile> pending;
			std::unique_ptr<UnnamedFile> stream;
		};

		// A run stopped by a signal: nothing is written, and the status tells the signal.
		[[noreturn]] void Stopped(FilterJob const& job, InterruptToAbort const& interrupt)
		{
			int const signal = interrupt.StopSignal();
			std::string const by = signal == SIGINT ? "" : std::string(" by SIG") + sigabbrev_np(signal);
			throw ProgramError(OutputName(job.outputPath) + ": interrupted" + by + "; nothing written",
							   static_cast<ExitStatus>(128 + signal));
		}

		std::string ResultText(short result)
		{
			switch (result)
			{
				case kWPErrorReported:
					return "stopped with an error";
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
			if (job.progress)
				options.progressListener = [&job](int32_t done, int32_t total) {
					job.progress(RunPhase::Filtering, done, total);
				};
			options.messageListener = job.message;
			HostStandin host(document, options);
			// Ctrl-C reaches this host only while it exists, however the run ends.
			struct AbortScope
			{
				InterruptToAbort& interrupt;
				~AbortScope() { interrupt.AbortThrough(nullptr); }
			} const abortScope{interrupt};
			interrupt.AbortThrough(&host);
			RunOutcome outcome;
			outcome.result = host.Run(filter);
			outcome.written = host.RecordedDescriptor();
			if (job.warn)
				for (std::string const& problem : host.Problems())
					job.warn("\"" + filter.Properties().productName + "\" misused the host: " + problem);
			return outcome;
		}

		// One warning for each given value outside its key's range, naming the value the
		// filter made of it (as it recorded it).
		void WarnOfValuesOutOfRange(Wendale::HostStandin::PluginProperties const& properties, FilterJob const& job,
									std::optional<Descriptor> const& written)
		{
			if (!job.parameters || !job.warn)
				return;
			for (Wendale::HostStandin::ScriptingParameter const& parameter : properties.parameters)
			{
				Descriptor::Value const* given = job.parameters->Find(Wendale::HostStandin::MakeKey(parameter.key));
				if (!given || parameter.InRange(*given))
					continue;
				Descriptor::Value const* used =
					written ? written->Find(Wendale::HostStandin::MakeKey(parameter.key)) : nullptr;
				job.warn(parameter.key + "=" + ValueText(*given) + " is outside its range " + RangeText(parameter) +
						 "; \"" + properties.productName + "\" " +
						 (used ? "used " + ValueText(*used) : std::string("chose the value it used")));
			}
		}

		void WriteOutputs(HostImage const& image, FilterJob const& job, std::optional<Descriptor> const& action,
						  InterruptToAbort const& interrupt)
		{
			Wendale::ImageIO::ImageFileFormat const format =
				job.outputFormat ? *job.outputFormat : Wendale::ImageIO::OutputFormatFor(job.outputPath);
			ImageDestination output(job.outputPath);
			Wendale::ImageIO::ImageWriteOptions options;
			options.rowWritten = [&job, &interrupt](int done, int total) {
				if (job.progress)
					job.progress(RunPhase::Writing, done, total);
				return !interrupt.Interrupted();
			};
			try
			{
				Wendale::ImageIO::ScopedImageFileWarnings const named(output.WritePath(), job.outputPath);
				Wendale::ImageIO::WriteImageFileAs(image, format, output.WritePath(), options);
			}
			catch (Wendale::ImageIO::ImageFileError const& error)
			{
				if (interrupt.Interrupted())
					Stopped(job, interrupt);
				throw Wendale::ImageIO::ImageFileError(OutputName(job.outputPath), error.Problem());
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
				Stopped(job, interrupt);
			output.Commit();
			if (record)
				record->Commit();
		}

		FilterJobTimes RunFilterJobPhases(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job,
										  std::string& file, std::string& need)
		{
			Wendale::HostStandin::PluginProperties const& properties = filter.Properties();
			if (!job.outputFormat)
				Wendale::ImageIO::OutputFormatFor(job.outputPath);
			if (job.outputPath == "-" && ::isatty(STDOUT_FILENO))
				throw ProgramError("standard output: is a terminal; redirect it to a file or a pipe", kExitUsage);
			std::vector<RunFile> files{{"the input", job.inputPath}};
			if (job.selectionPath)
				files.push_back({"the --selection mask", *job.selectionPath});
			files.push_back({"the output", job.outputPath});
			if (job.recordPath)
				files.push_back({"the --record file", *job.recordPath});
			RequireDistinctFiles(files);
			if (job.outputPath != "-")
				CheckOutputPath(job.outputPath);
			if (job.recordPath)
				CheckOutputPath(*job.recordPath);

			InterruptToAbort interrupt;
			FilterJobTimes times;
			Stopwatch stopwatch;
			std::optional<Document> document;
			if (job.progress)
				job.progress(RunPhase::Reading, 0, 1);
			{
				InputFile const input(job.inputPath);
				file = input.Name();
				HostImage image = [&input, &job]() -> HostImage {
					try
					{
						return Wendale::ImageIO::ReadImageFile(input.ReadablePath(), {job.maxMegapixels});
					}
					catch (Wendale::ImageIO::ImageTooLargeError const& error)
					{
						throw Wendale::ImageIO::ImageTooLargeError(input.Name(), error.Problem());
					}
					catch (Wendale::ImageIO::ImageFileError const& error)
					{
						throw Wendale::ImageIO::ImageFileError(input.Name(), error.Problem());
					}
				}();
				int16_t const mode = ModeOfImage(image);
				if (!properties.AcceptsMode(mode))
					throw ProgramError(input.Name() + ": \"" + properties.productName + "\" does not take " +
									   ModeName(mode) + " images");
				document.emplace(DocumentFromImage(std::move(image)));
			}
			if (job.selectionPath)
			{
				file = *job.selectionPath;
				need = "read the selection";
				document->SetSelection(
					ReadSelectionMask(*job.selectionPath, document->Width(), document->Height(), {job.maxMegapixels}));
			}
			if (job.progress)
				job.progress(RunPhase::Reading, 1, 1);
			times.read = stopwatch.Lap();
			if (interrupt.Interrupted())
				Stopped(job, interrupt);

			file = InputFile::NameOf(job.inputPath);
			need = "run \"" + properties.productName + "\"";
			RunOutcome const outcome = RunInStandin(filter, *document, job, interrupt);
			times.filter = stopwatch.Lap();
			if (interrupt.Interrupted())
				Stopped(job, interrupt);
			if (outcome.result == kWPUserCancelled)
				throw ProgramError("cancelled in \"" + properties.productName + "\"; nothing written", kExitCancelled);
			if (outcome.result == kWPOutOfMemory)
				throw ProgramError(file + ": " + Wendale::ImageIO::NotEnoughMemoryTo(need) + "; nothing written");
			if (outcome.result != kWPNoError)
				throw ProgramError(file + ": \"" + properties.productName + "\" " + ResultText(outcome.result) +
								   "; nothing written");
			WarnOfValuesOutOfRange(properties, job, outcome.written);

			// What ran, complete: the filter's own record of the run, or else what it was given
			// (its stored settings when nothing was), over the defaults.
			std::optional<Descriptor> const action =
				CompleteParameters(properties, outcome.written ? outcome.written : job.parameters);
			file = OutputName(job.outputPath);
			need = "write the image";
			WriteOutputs(ImageFromDocument(*document), job, action, interrupt);
			times.write = stopwatch.Lap();
			return times;
		}

	} // namespace

	char const* PhaseName(RunPhase phase)
	{
		switch (phase)
		{
			case RunPhase::Reading:
				return "reading";
			case RunPhase::Filtering:
				return "filtering";
			case RunPhase::Writing:
				return "writing";
		}
		return "";
	}

	FilterJobTimes RunFilterJob(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job)
	{
		Wendale::ImageIO::ScopedImageFileWarnings const metadataWarnings(job.warnAboutMetadata);
		// What the job is doing, for an allocation that fails: the file and what it needed.
		std::string file = InputFile::NameOf(job.inputPath), need = "read the image";
		try
		{
			return RunFilterJobPhases(filter, job, file, need);
		}
		catch (std::bad_alloc const&)
		{
			throw ProgramError(file + ": " + Wendale::ImageIO::NotEnoughMemoryTo(need));
		}
		catch (Wendale::ImageIO::ImageTooLargeError const& error)
		{
			throw ProgramError(std::string(error.what()) + " (--max-megapixels raises it)");
		}
	}

} // namespace Wendale::HostProgram
