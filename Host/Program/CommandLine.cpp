#include "CommandLine.h"

#include "ProgramError.h"

namespace Wendale::HostProgram
{

	namespace
	{

		[[noreturn]] void Refuse(std::string const& what)
		{
			throw ProgramError(what + " (see 'filterhost --help')", kExitUsage);
		}

		// The options of run and the field each one sets.
		struct ValueOption
		{
			char const* name;
			std::optional<std::string> CommandLine::*field;
		};
		ValueOption const valueOptions[] = {
			{"--replay", &CommandLine::replay},
			{"--record", &CommandLine::record},
			{"--selection", &CommandLine::selection},
			{"--format", &CommandLine::format},
			{"--max-megapixels", &CommandLine::maxMegapixels},
		};

		// The largest limit taken: a million megapixels of 4 16-bit channels would be 8 TB.
		constexpr std::uint32_t kLargestMegapixelLimit = 1000000;

		std::uint32_t MegapixelLimit(std::string const& text)
		{
			std::uint64_t value = 0;
			bool valid = !text.empty() && text.size() <= 7;
			for (char c : text)
			{
				valid = valid && c >= '0' && c <= '9';
				value = value * 10 + static_cast<std::uint64_t>(c - '0');
			}
			if (!valid || value < 1 || value > kLargestMegapixelLimit)
				Refuse("--max-megapixels=" + text + ": give a whole number of megapixels from 1 to " +
					   std::to_string(kLargestMegapixelLimit));
			return static_cast<std::uint32_t>(value);
		}

		struct FlagOption
		{
			char const* name;
			bool CommandLine::*field;
		};
		FlagOption const flagOptions[] = {
			{"--dialog", &CommandLine::dialog},
			{"--quiet", &CommandLine::quiet},
			{"--time", &CommandLine::time},
		};

		// Takes one option of run at arguments[i]; false when it is not an option.
		bool TakeOption(std::vector<std::string> const& arguments, std::size_t& i, CommandLine& line)
		{
			std::string const& argument = arguments[i];
			for (FlagOption const& option : flagOptions)
			{
				if (argument == option.name)
				{
					line.*option.field = true;
					return true;
				}
			}
			for (ValueOption const& option : valueOptions)
			{
				std::string const name = option.name;
				if (argument == name)
				{
					if (i + 1 == arguments.size())
						Refuse(name + (name == "--format"                            ? " needs a format"
									   : option.field == &CommandLine::maxMegapixels ? " needs a number"
																					 : " needs a file name"));
					line.*option.field = arguments[++i];
					return true;
				}
				if (argument.rfind(name + "=", 0) == 0)
				{
					line.*option.field = argument.substr(name.size() + 1);
					return true;
				}
			}
			return false;
		}

		CommandLine ParseRun(std::vector<std::string> const& arguments)
		{
			CommandLine line;
			line.command = CommandLine::Command::Run;
			std::vector<std::string> positional;
			bool optionsEnded = false;
			for (std::size_t i = 1; i < arguments.size(); ++i)
			{
				std::string const& argument = arguments[i];
				if (!optionsEnded && argument == "--")
				{
					optionsEnded = true;
				}
				else if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
				{
					if (!TakeOption(arguments, i, line))
						Refuse(argument + ": unknown option of run");
				}
				else
				{
					positional.push_back(argument);
				}
			}
			if (positional.size() < 3)
				Refuse("run needs a filter, an input file and an output file");
			line.filter = positional[0];
			line.input = positional[1];
			line.output = positional[2];
			line.assignments.assign(positional.begin() + 3, positional.end());
			if (line.maxMegapixels)
				line.megapixelLimit = MegapixelLimit(*line.maxMegapixels);
			return line;
		}

	} // namespace

	CommandLine ParseCommandLine(std::vector<std::string> const& arguments)
	{
		CommandLine line;
		if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help")
			return line;
		std::string const& command = arguments[0];
		if (command == "--version")
		{
			line.command = CommandLine::Command::Version;
		}
		else if (command == "list")
		{
			line.command = CommandLine::Command::List;
			if (arguments.size() != 1)
				Refuse("list takes no arguments");
		}
		else if (command == "about")
		{
			line.command = CommandLine::Command::About;
			if (arguments.size() != 2)
				Refuse("about needs one filter name");
			line.filter = arguments[1];
		}
		else if (command == "run")
		{
			line = ParseRun(arguments);
		}
		else
		{
			Refuse(command + ": unknown command");
		}
		return line;
	}

	std::string HelpText(std::string const& buildPluginsFolder)
	{
		return R"(Usage:
  filterhost list
  filterhost about <filter>
  filterhost run <filter> <input> <output> [key=value ...] [options]
  filterhost --help | --version

Runs the image filters on image files. A filter is named by its product name
(in any case) or by its bundle's name; 'filterhost list' shows the installed
filters with the image modes they take and their parameters.

The input may be '-' (standard input) or a pipe: it is read once. The input,
the output, the --record file and the --selection mask must be four different
files.

Options of run:
  key=value         set a parameter by its scripting key ('filterhost list' shows
                    them, with their ranges); the value must be of the key's type:
                    integer, float, true/false or text (at most 255 bytes)
  --replay FILE     run with the parameters of an action file made by --record
                    (values given as key=value take precedence); it must be a
                    regular file of the filter's keys, at most 1 MiB
  --record FILE     save the parameters of this run as an action file
  --format FORMAT   write the output as tif, png or jpg whatever its name; the
                    output '-' (standard output) needs it
  --selection FILE  filter only where a greyscale mask of the image's size is
                    selected: 0 keeps the input, 255 takes the filter's result,
                    values between blend the two
  --dialog          set the parameters in the filter's dialog, with previews of
                    the input image (needs a display); OK filters and writes,
                    Cancel writes nothing (exit status 3)
  --quiet           show no progress bar, nor warnings about metadata left out,
                    nor the filter's notes (such as the focus it estimated)
  --time            print the seconds spent reading, filtering and writing
  --max-megapixels N
                    refuse input images of more than N million pixels before
                    reading their pixels (default )" +
			   std::to_string(Wendale::ImageIO::kDefaultMaxMegapixels) + R"(: a 16-bit RGB image takes
                    6 MB per megapixel, and a run holds it twice)

Parameters: the filters run without their dialog unless --dialog is given.
Parameters given as key=value or by --replay reach the filter as a descriptor
with play information "no dialog"; keys given nowhere take the filter's
defaults. Given neither, the filter runs from its stored settings (the values
last confirmed in its dialog), or from its defaults when it has none. --record
saves what ran, complete: the values the filter reports it used (or else those
it was given) over the defaults, so that the action file replays this run. A
value outside its key's range is left to the filter, which decides what to make
of it; a warning names the key and the value the filter used.

Images: TIFF, PNG and JPEG, 8- or 16-bit greyscale or RGB; an alpha channel is
kept as an extra channel. The output's extension names its format; 16-bit
images stay 16-bit unless the format holds 8 bits only (JPEG). EXIF data and
the ICC profile are carried over where the format holds them. The output is
written only when the filter succeeded: a failed run, or one stopped by Ctrl-C
or another signal (even while the output is written), leaves every file as it
was and no temporary file behind.

Filters are bundles (Name.plugin) found in the folders of $WENDALE_PLUGIN_PATH
(separated by ':'), then in $XDG_DATA_HOME/wendale/plugins (by default
~/.local/share/wendale/plugins), then in )" +
			   buildPluginsFolder + R"(.

Exit status: 0 done; 1 the run failed (an image file, the filter or the output);
2 a command-line error (an option, a filter name, a parameter or two roles given
one file); 3 cancelled in the filter; 128 + the signal's number when stopped by
one: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP.
)";
	}

} // namespace Wendale::HostProgram
