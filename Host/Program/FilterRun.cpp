#include "FilterRun.h"

#include "CodecSupport.h"
#include "DistinctFiles.h"
#include "DocumentImages.h"
#include "FileWriter.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "ImageFileWarnings.h"
#include "InputFile.h"
#include "InterruptToAbort.h"
#include "OutputDestination.h"
#include "ProgramError.h"
#include "RunParameters.h"
#include "StreamCopy.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>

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
				double const seconds = std::chrono::duration<double>(now - _start).count();
				_start = now;
				return seconds;
			}

		private:
			std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
		};

		// A run stopped by a signal: nothing is written (or, stopped while copying out to a
		// stream, not all of it), and the status tells the signal.
		[[noreturn]] void Stopped(FilterJob const& job, InterruptToAbort const& interrupt, bool partlyWritten = false)
		{
			int const signal = interrupt.StopSignal();
			std::string const by = signal == SIGINT ? "" : std::string(" by SIG") + sigabbrev_np(signal);
			throw ProgramError(OutputDestination::NameOf(job.outputPath) + ": interrupted" + by +
								   (partlyWritten ? "; the output is incomplete" : "; nothing written"),
							   static_cast<ExitStatus>(128 + signal));
		}

		// Only the image's input and output may be "-", the standard streams: for the
		// selection and the action file it is a file of that name.
		std::string AsFileName(std::string const& path)
		{
			return path == "-" ? "./-" : path;
		}

		// Waits on a stream that a stop signal ends; a pause of a moment for fd -1.
		StreamWait StopWhenAsked(InterruptToAbort const& interrupt)
		{
			return [&interrupt](int fd, short events) { return interrupt.Wait(fd, events, fd < 0 ? 20 : -1); };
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

		// Tells the job of the filter's progress and of the lines it shows, on the thread that
		// reports them: the host's calling thread, where the plug-in keeps to the protocol.
		class JobObserver : public Wendale::HostStandin::HostObserver
		{
		public:
			explicit JobObserver(FilterJob const& job) : _job(job) {}

			void Progressed(int32_t done, int32_t total) override
			{
				if (_job.progress)
					_job.progress(RunPhase::Filtering, done, total);
			}
			void MessageShown(std::string const& text) override
			{
				if (_job.message)
					_job.message(text);
			}

		private:
			FilterJob const& _job;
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
			JobObserver observer(job);
			HostStandin host(document, options, &observer);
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

		// One warning for each value the user gave outside its key's range (in its unit),
		// naming the value the filter made of it (as it recorded it), and for each given value
		// of a key without a range, or of one the image may give a value of its own, that the
		// filter did not use as given: in words where the image held a value of its own that
		// the filter took in its place (a value recorded that is neither the given one nor the
		// default), but for the default an action file holds (it recorded none), and where it
		// is one the filter takes as none (under the parameter's none-below). After a dialog
		// the values are the ones chosen there.
		void WarnOfGivenValuesChanged(Wendale::HostStandin::PluginProperties const& properties, FilterJob const& job,
									  std::optional<Descriptor> const& written)
		{
			if (!job.warn)
				return;
			std::string const product = "\"" + properties.productName + "\"";
			for (Wendale::HostStandin::ScriptingParameter const& parameter : properties.parameters)
			{
				WPDescriptorKey const key = Wendale::HostStandin::MakeKey(parameter.key);
				Descriptor::Value const* given = job.givenParameters.Find(key);
				if (!given)
					continue;
				Descriptor::Value const* used = written ? written->Find(key) : nullptr;
				std::string const named = ParameterTitle(parameter);
				bool const overridden = !parameter.overriddenBy.empty();
				if (!parameter.InRange(*given))
					job.warn(named + "=" + ValueText(*given) + " is outside its range " + RangeText(parameter) +
							 (parameter.unit.empty() ? "" : " " + parameter.unit) + "; " + product + " " +
							 (used ? "used " + ValueText(*used) : std::string("chose the value it used")));
				else if (!job.showDialog && used && (!parameter.minimum || overridden) &&
						 !parameter.SameValue(*given, *used))
				{
					bool const replayed = job.replayPath && job.replayedParameters.Find(key);
					if (overridden && !parameter.SameValue(*used, parameter.defaultValue))
					{
						if (!replayed || !parameter.SameValue(*given, parameter.defaultValue))
							job.warn(named + " " + ValueText(*given) +
									 (replayed ? " from the action file " + *job.replayPath : std::string(" given")) +
									 "; " + parameter.overriddenBy + " gives " + ValueText(*used) + ", which is used");
					}
					else if (parameter.noneBelow && parameter.SameValue(*used, parameter.defaultValue) &&
							 parameter.InRange(*given) &&
							 static_cast<float>(std::get<double>(*given)) < static_cast<float>(*parameter.noneBelow))
						job.warn(named + "=" + ValueText(*given) + " is taken as none: " + product +
								 " takes values under " + ValueText(*parameter.noneBelow) + " as none (" +
								 ValueText(*used) + ")");
					else
						job.warn(named + "=" + ValueText(*given) + " is not a value " + product + " takes; it used " +
								 ValueText(*used));
				}
			}
		}

		// Where a run's outputs go, held from before the run (see OutputDestination).
		struct RunOutputs
		{
			std::unique_ptr<OutputDestination> image;
			std::unique_ptr<OutputDestination> record; // with --record
		};

		void WriteOutputs(HostImage const& image, FilterJob const& job, std::optional<Descriptor> const& action,
						  RunOutputs const& outputs, InterruptToAbort const& interrupt)
		{
			Wendale::ImageIO::ImageFileFormat const format =
				job.outputFormat ? *job.outputFormat : Wendale::ImageIO::OutputFormatFor(job.outputPath);
			OutputDestination& output = *outputs.image;
			Wendale::ImageIO::ImageWriteOptions options;
			options.rowWritten = [&job, &interrupt](int done, int total) {
				if (job.progress)
					job.progress(RunPhase::Writing, done, total);
				return !interrupt.Interrupted();
			};
			options.jpegQuality = job.jpegQuality;
			try
			{
				// (lines about what the output leaves out are about the photograph, as the others)
				Wendale::ImageIO::ScopedImageFileWarnings const named(
					output.WritePath(), OutputDestination::NameOf(job.outputPath), InputFile::NameOf(job.inputPath));
				Wendale::ImageIO::FileWriter file(output.WriteDescriptor(), output.WritePath());
				Wendale::ImageIO::WriteImageFileAs(image, format, file, options);
			}
			catch (Wendale::ImageIO::ImageFileError const& error)
			{
				if (interrupt.Interrupted())
					Stopped(job, interrupt);
				throw Wendale::ImageIO::ImageFileError(OutputDestination::NameOf(job.outputPath), error.Problem());
			}
			OutputDestination* const record = outputs.record.get();
			if (record)
			{
				try
				{
					Wendale::ImageIO::FileWriter file(record->WriteDescriptor(), record->WritePath());
					std::string const text = action->ToText();
					file.Write(text.data(), text.size());
					file.Close();
				}
				catch (Wendale::ImageIO::ImageFileError const&)
				{
					throw ProgramError(*job.recordPath + ": cannot write the action file");
				}
			}
			if (interrupt.Interrupted())
				Stopped(job, interrupt);
			bool imageInPlace = false;
			try
			{
				output.Commit(StopWhenAsked(interrupt));
				imageInPlace = true;
				if (record)
					record->Commit(StopWhenAsked(interrupt));
			}
			catch (StreamStopped const& stopped)
			{
				Stopped(job, interrupt, imageInPlace || stopped.PartlyWritten());
			}
		}

		// Runs one step of the job: an allocation that fails in it is "<file>: not enough
		// memory to <what>", naming the file the step works on.
		template <typename Work>
		auto Step(std::string const& what, std::string const& file, Work&& work) -> decltype(work())
		{
			try
			{
				return work();
			}
			catch (std::bad_alloc const&)
			{
				throw ProgramError(file + ": " + Wendale::ImageIO::NotEnoughMemoryTo(what));
			}
		}

		// Refuses, before anything is read, an output format or destination that cannot be
		// had and two roles given one file; holds the outputs' places from then on.
		RunOutputs CheckFiles(FilterJob const& job)
		{
			if (!job.outputFormat)
				Wendale::ImageIO::OutputFormatFor(job.outputPath);
			if (job.outputPath == "-" && ::isatty(STDOUT_FILENO))
				throw ProgramError("standard output: is a terminal; redirect it to a file or a pipe", kExitUsage);
			std::vector<RunFile> files{{"the input", job.inputPath, STDIN_FILENO}};
			if (job.selectionPath)
				files.push_back({"the --selection mask", AsFileName(*job.selectionPath)});
			files.push_back({"the output", job.outputPath, STDOUT_FILENO});
			if (job.recordPath)
				files.push_back({"the --record file", AsFileName(*job.recordPath)});
			RequireDistinctFiles(files);
			RunOutputs outputs;
			outputs.image = std::make_unique<OutputDestination>(job.outputPath);
			if (job.recordPath)
				outputs.record = std::make_unique<OutputDestination>(AsFileName(*job.recordPath));
			return outputs;
		}

		// The input image as a document, when the filter takes the image's mode.
		Document InputDocument(Wendale::HostStandin::PluginProperties const& properties, FilterJob const& job,
							   InterruptToAbort const& interrupt)
		{
			InputFile const input(job.inputPath, job.maxMegapixels, StopWhenAsked(interrupt));
			HostImage image = input.ReadImage({job.maxMegapixels});
			int16_t const mode = ModeOfImage(image);
			if (!properties.AcceptsMode(mode))
				throw ProgramError(input.Name() + ": \"" + properties.productName + "\" does not take " +
								   ModeName(mode) + " images");
			return DocumentFromImage(std::move(image));
		}

		// The document the filter runs on: the input image, with the selection when one is given.
		Document ReadDocument(Wendale::HostStandin::PluginProperties const& properties, FilterJob const& job,
							  InterruptToAbort const& interrupt)
		{
			if (job.progress)
				job.progress(RunPhase::Reading, 0, 1);
			Document document = InputDocument(properties, job, interrupt);
			if (job.selectionPath)
				Step("read the selection", *job.selectionPath, [&] {
					InputFile const mask(AsFileName(*job.selectionPath), job.maxMegapixels, StopWhenAsked(interrupt));
					document.SetSelection(
						ReadSelectionMask(mask, document.Width(), document.Height(), {job.maxMegapixels}));
				});
			if (job.progress)
				job.progress(RunPhase::Reading, 1, 1);
			if (interrupt.Interrupted())
				Stopped(job, interrupt);
			return document;
		}

		// Runs the filter on the document and answers the action it ran, complete: the filter's
		// own record of the run, or else what it was given (its stored settings when nothing
		// was), over the defaults. A filter out of memory is one more allocation that failed.
		std::optional<Descriptor> FilterDocument(Wendale::HostStandin::PluginBundle const& filter, Document& document,
												 FilterJob const& job, InterruptToAbort& interrupt)
		{
			Wendale::HostStandin::PluginProperties const& properties = filter.Properties();
			RunOutcome const outcome = RunInStandin(filter, document, job, interrupt);
			if (interrupt.Interrupted())
				Stopped(job, interrupt);
			if (outcome.result == kWPUserCancelled)
				throw ProgramError("cancelled in \"" + properties.productName + "\"; nothing written", kExitCancelled);
			if (outcome.result == kWPOutOfMemory)
				throw std::bad_alloc();
			if (outcome.result != kWPNoError)
				throw ProgramError(InputFile::NameOf(job.inputPath) + ": \"" + properties.productName + "\" " +
								   ResultText(outcome.result) + "; nothing written");
			WarnOfGivenValuesChanged(properties, job, outcome.written);
			return CompleteParameters(properties, outcome.written ? outcome.written : job.parameters);
		}

		FilterJobTimes RunFilterJobPhases(Wendale::HostStandin::PluginBundle const& filter, FilterJob const& job,
										  InterruptToAbort& interrupt)
		{
			FilterJobTimes times;
			Stopwatch stopwatch;
			RunOutputs outputs;
			Document document = Step("read the image", InputFile::NameOf(job.inputPath), [&] {
				outputs = CheckFiles(job);
				return ReadDocument(filter.Properties(), job, interrupt);
			});
			times.read = stopwatch.Lap();

			std::optional<Descriptor> const action = Step(
				"run \"" + filter.Properties().productName + "\"; nothing written", InputFile::NameOf(job.inputPath),
				[&] { return FilterDocument(filter, document, job, interrupt); });
			times.filter = stopwatch.Lap();

			Step("write the image", OutputDestination::NameOf(job.outputPath),
				 [&] { WriteOutputs(ImageFromDocument(document), job, action, outputs, interrupt); });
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
		InterruptToAbort interrupt;
		try
		{
			return RunFilterJobPhases(filter, job, interrupt);
		}
		catch (StreamStopped const&)
		{
			Stopped(job, interrupt);
		}
		catch (Wendale::ImageIO::ImageTooLargeError const& error)
		{
			throw ProgramError(std::string(error.what()) + " (--max-megapixels raises it)");
		}
	}

} // namespace Wendale::HostProgram
