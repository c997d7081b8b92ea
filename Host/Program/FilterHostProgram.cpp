/*
 * Carries out the filterhost command line. RunProgram parses the arguments, dispatches each
 * command, writes to the context's out and err streams, and returns an exit status. Commands that
 * take a filter scan the installed catalogue first; about and run then load the bundle. Run builds
 * a FilterJob from the command line, the parameter sources and the progress bar's callbacks, then
 * hands it to RunFilterJob. A ProgramError carries its message and status up to RunProgram, which
 * prints it after the program's name.
 */
#include "FilterHostProgram.h"

#include "CommandLine.h"
#include "DocumentImages.h"
#include "FilterHelp.h"
#include "FilterRun.h"
#include "HostStandin.h"
#include "ImageFileError.h"
#include "InputFile.h"
#include "OnScreenDisplay.h"
#include "OnScreenWindows.h"
#include "OutputDestination.h"
#include "ProgramError.h"
#include "ProgressBar.h"
#include "RunParameters.h"
#include "WindowingCore.h"

#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::PluginBundle;

		std::string const programName = "filterhost";

		std::function<void(std::string const&)> Warner(ProgramContext const& context)
		{
			// The lambda keeps a reference to the context, so it must not outlive the context.
			return [&context](std::string const& what) { context.err << programName << ": warning: " << what << '\n'; };
		}

		// The installed filters; a bundle passed over is a warning, unless the run is quiet.
		PluginCatalogue Catalogue(ProgramContext const& context, bool quiet = false)
		{
			return PluginCatalogue::Scan(PluginSearchFolders(context.environment, context.programPluginsFolder),
										 quiet ? [](std::string const&) {} : Warner(context));
		}

		std::shared_ptr<PluginBundle> LoadFilter(InstalledFilter const& installed)
		{
			try
			{
				return PluginBundle::Load(installed.bundlePath);
			}
			catch (std::runtime_error const& error)
			{
				// Only std::runtime_error is rewrapped, with the bundle path in front; other
				// exceptions pass through unchanged.
				throw ProgramError(installed.bundlePath + ": cannot load the filter: " + error.what());
			}
		}

		int ListFilters(CommandLine const& line, ProgramContext const& context)
		{
			context.out << FilterListText(Catalogue(context).Filters(), line.longList);
			return kExitSuccess;
		}

		int ShowFilterHelp(CommandLine const& line, ProgramContext const& context)
		{
			PluginCatalogue const catalogue = Catalogue(context);
			context.out << FilterHelpText(catalogue.Find(line.filter));
			return kExitSuccess;
		}

		int ShowAbout(CommandLine const& line, ProgramContext const& context)
		{
			PluginCatalogue const catalogue = Catalogue(context);
			InstalledFilter const& installed = catalogue.Find(line.filter);
			std::shared_ptr<PluginBundle> const filter = LoadFilter(installed);
			context.out << installed.properties.productName << "  (" << installed.bundlePath << ")\n" << std::flush;
			// The about call still needs a document, so it gets a 1x1 RGB one that is never
			// filtered.
			Wendale::HostStandin::Document document(1, 1, kWPModeRGB);
			Wendale::HostStandin::HostStandin host(document);
			// The person asked for the about box: it is a window where a display exists.
			std::optional<OnScreenWindows> windows;
			// The optional windows object lives until the function returns, so it spans the about
			// call.
			if (Windowing::DisplayAvailable())
				windows.emplace(context.onScreenBackend);
			short const result = host.Call(*filter, kWPSelectorAbout);
			host.EndRun(false);
			// Host misuse is reported as a warning even when the call succeeds; a non-zero result
			// is an error after that.
			for (std::string const& problem : host.Problems())
				Warner(context)("\"" + installed.properties.productName + "\" misused the host: " + problem);
			if (result != kWPNoError)
				throw ProgramError(installed.bundlePath + ": the about box of \"" + installed.properties.productName +
								   "\" failed (result " + std::to_string(result) + ")");
			return kExitSuccess;
		}

		// The format an output's name gives, if any.
		std::optional<Wendale::ImageIO::ImageFileFormat> FormatOfName(std::string const& path)
		{
			try
			{
				// An extension that OutputFormatOutputFor does not know throws ImageFileError,
				// which is turned into no format.
				return Wendale::ImageIO::OutputFormatFor(path);
			}
			catch (Wendale::ImageIO::ImageFileError const&)
			{
				return std::nullopt;
			}
		}

		char const* FormatName(Wendale::ImageIO::ImageFileFormat format)
		{
			switch (format)
			{
				case Wendale::ImageIO::ImageFileFormat::Tiff:
					return "TIFF";
				case Wendale::ImageIO::ImageFileFormat::Png:
					return "PNG";
				case Wendale::ImageIO::ImageFileFormat::Jpeg:
					break;
			}
			// Jpeg falls out of the switch to this return, so a value outside the listed cases
			// also reads as JPEG.
			return "JPEG";
		}

		// The format --format names; one is needed for standard output and for a name whose
		// extension names no format the program writes, and it must not contradict the
		// output's extension.
		std::optional<Wendale::ImageIO::ImageFileFormat> OutputFormatOption(CommandLine const& line)
		{
			if (!line.format)
			{
				if (line.output == "-")
					throw ProgramError("-: writing to standard output needs --format (tif, png or jpg)", kExitUsage);
				if (!FormatOfName(line.output))
				{
					// RefuseFolder is called before the extension message is built, for an output
					// that names a folder.
					OutputDestination::RefuseFolder(line.output);
					std::string const extension = std::filesystem::path(line.output).extension().string();
					throw ProgramError(line.output + ": " +
										   (extension.empty() ? std::string("the name has no extension")
															  : extension + " is not a format filterhost writes") +
										   "; it writes TIFF (.tif, .tiff), PNG (.png) and JPEG (.jpg, .jpeg): "
										   "name the output so, or give --format",
									   kExitUsage);
				}
				// With no --format and a known extension, the format is later taken from the
				// output's name.
				return std::nullopt;
			}
			// The option is tested as the extension of a made-up name, so --format=png is checked
			// as "output.png".
			std::optional<Wendale::ImageIO::ImageFileFormat> const format = FormatOfName("output." + *line.format);
			if (!format)
				throw ProgramError("--format=" + *line.format + ": not a format (use tif, png or jpg)", kExitUsage);
			std::optional<Wendale::ImageIO::ImageFileFormat> const named =
				line.output == "-" ? std::nullopt : FormatOfName(line.output);
			// Different spellings of one format agree: photo.jpeg with --format=jpg passes when
			// both give the same format.
			if (named && *named != *format)
				throw ProgramError(line.output + ": --format=" + *line.format + " but the name ends in " +
									   std::filesystem::path(line.output).extension().string() + "; drop one of them",
								   kExitUsage);
			return format;
		}

		// A first argument that is no command; a filter's name given without run is answered
		// with the run it was meant for.
		[[noreturn]] void RefuseUnknownCommand(std::vector<std::string> const& arguments, ProgramContext const& context)
		{
			std::string const& word = arguments[0];
			std::string meant;
			// Only a word that does not start with '-' is looked up, quietly. If Find throws, the
			// message carries no suggestion. For example, "filterhost invert a.png b.png" suggests
			// "filterhost run invert a.png b.png".
			if (!word.empty() && word[0] != '-')
			{
				try
				{
					Catalogue(context, true).Find(word);
					std::vector<std::string> run{"run"};
					run.insert(run.end(), arguments.begin(), arguments.end());
					meant = "; to run the filter, give run before it: filterhost " + CommandText(run);
				}
				catch (ProgramError const&)
				{
				}
			}
			throw ProgramError(word + ": unknown command" + meant + " (see 'filterhost --help')", kExitUsage);
		}

		int RunFilter(CommandLine const& line, ProgramContext const& context)
		{
			// The display is checked before the catalogue scan, so a --dialog run with no display
			// fails early with the usage status.
			if (std::string const problem = line.dialog ? Windowing::DisplayProblem() : ""; !problem.empty())
				throw ProgramError("--dialog: no display to show the dialog on (" + problem +
									   "); run without --dialog, with parameters given as key=value",
								   kExitUsage);
			PluginCatalogue const catalogue = Catalogue(context, line.quiet);
			InstalledFilter const& installed = catalogue.Find(line.filter);
			FilterJob job;
			job.inputPath = line.input;
			job.outputPath = line.output;
			job.selectionPath = line.selection;
			// OutputFormatOption can throw usage errors before the parameters are built or the
			// filter is loaded.
			job.outputFormat = OutputFormatOption(line);
			job.recordPath = line.record;
			job.showDialog = line.dialog;
			job.maxMegapixels = line.megapixelLimit;
			job.jpegQuality = line.jpegQuality;
			ParameterSources sources{line.assignments, line.replay, line.defaults};
			// These pointers into the catalogue stay valid because the catalogue lives for the
			// whole function.
			for (InstalledFilter const& other : catalogue.Filters())
				sources.installed.push_back(&other.properties);
			job.parameters =
				BuildRunParameters(installed.properties, sources, &job.givenParameters, &job.replayedParameters);
			job.replayPath = line.replay;
			std::shared_ptr<PluginBundle> const filter = LoadFilter(installed);

			ProgressBar bar(context.err, context.errIsTerminal && !line.quiet, installed.properties.productName);
			// The callback holds references to bar and context. Only the Filtering phase is passed
			// on to progressObserver.
			job.progress = [&bar, &context](RunPhase phase, int32_t done, int32_t total) {
				bar.Phase(PhaseName(phase));
				bar.Report(done, total);
				if (phase == RunPhase::Filtering && context.progressObserver)
					context.progressObserver(done, total);
			};
			// --quiet: no warning, and no notice of the filter's, on standard error (errors still are).
			// Each line begins with the file it is about, so that the lines of runs at once tell
			// their photographs apart: a metadata warning names its file, the others the input.
			if (!line.quiet)
			{
				job.warnAboutMetadata = [&bar, &context](std::string const& what) {
					bar.Clear();
					Warner(context)(what);
				};
				std::string const input = InputFile::NameOf(line.input) + ": ";
				// The lambda keeps its own copy of warnAboutMetadata and of the input prefix. Each
				// general warning therefore reads "input: what", with the bar cleared first.
				job.warn = [warn = job.warnAboutMetadata, input](std::string const& what) { warn(input + what); };
				job.message = [&bar, &context, input](std::string const& text) {
					bar.Clear();
					context.err << input << text << '\n';
				};
			}
			// An empty outputFormat means the output's name already gave a format that
			// OutputFormatOption accepted, so OutputFormatFor succeeds here.
			Wendale::ImageIO::ImageFileFormat const format =
				job.outputFormat ? *job.outputFormat : Wendale::ImageIO::OutputFormatFor(line.output);
			// job.warn is set only without --quiet, so with --quiet this warning is dropped.
			if (line.quality && format != Wendale::ImageIO::ImageFileFormat::Jpeg && job.warn)
				job.warn("--quality=" + *line.quality + " is not used: the output is written as " + FormatName(format) +
						 ", and only JPEG has a quality");
			// The guard records the current notice setting and restores it when RunFilter returns
			// or throws.
			struct QuietNotices
			{
				bool const previous = Windowing::NoticesQuiet();
				explicit QuietNotices(bool quiet) { Windowing::SetNoticesQuiet(quiet); }
				~QuietNotices() { Windowing::SetNoticesQuiet(previous); }
			} const quietNotices(line.quiet);
			FilterJobTimes times;
			try
			{
				// The dialog is a real window; without --dialog the run shows none.
				std::optional<OnScreenWindows> windows;
				// The windows object is destroyed at the end of the try block, before the bar is
				// cleared.
				if (job.showDialog)
					windows.emplace(context.onScreenBackend);
				times = RunFilterJob(*filter, job);
			}
			catch (...)
			{
				// The bar is cleared before the rethrow, so the error message starts on a clean
				// line.
				bar.Clear();
				throw;
			}
			bar.Clear();
			if (line.time)
			{
				// Standard output may hold the image. The line names its photograph, as every
				// line of a run does.
				(line.output == "-" ? context.err : context.out)
					<< InputFile::NameOf(line.input) << ": " << std::fixed << std::setprecision(3) << "time: read "
					<< times.read << " s, filter " << times.filter << " s, write " << times.write << " s\n";
			}
			return kExitSuccess;
		}

	} // namespace

	int RunProgram(std::vector<std::string> const& arguments, ProgramContext const& context)
	{
		try
		{
			CommandLine const line = ParseCommandLine(arguments);
			switch (line.command)
			{
				case CommandLine::Command::Usage:
					context.err << UsageText() << "Try '" << programName << " --help' for more.\n";
					return kExitUsage;
				case CommandLine::Command::Help:
					context.out << HelpText(context.programPluginsFolder);
					return kExitSuccess;
				case CommandLine::Command::RunHelp:
					context.out << RunHelpText();
					return kExitSuccess;
				case CommandLine::Command::FilterHelp:
					return ShowFilterHelp(line, context);
				case CommandLine::Command::Version:
					context.out << programName << ' ' << context.version << '\n';
					return kExitSuccess;
				case CommandLine::Command::List:
					return ListFilters(line, context);
				case CommandLine::Command::About:
					return ShowAbout(line, context);
				case CommandLine::Command::Run:
					return RunFilter(line, context);
				case CommandLine::Command::Unknown:
					// RefuseUnknownCommand always throws; its ProgramError is caught and printed
					// below.
					RefuseUnknownCommand(arguments, context);
			}
		}
		catch (ProgramError const& error)
		{
			context.err << programName << ": " << error.what() << '\n';
			return error.Status();
		}
		catch (std::exception const& error)
		{
			context.err << programName << ": " << error.what() << '\n';
			return kExitFailure;
		}
		// Reached only if line.command holds a value outside the enumeration.
		return kExitFailure;
	}

} // namespace Wendale::HostProgram
