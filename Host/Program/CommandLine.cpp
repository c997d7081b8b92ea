/*
 * Turns the program's arguments (without the program name) into a CommandLine, and writes the help
 * and usage texts. ParseCommandLine picks the command from the first word. It hands help to
 * ParseHelp and run to ParseRun. ParseRun walks the arguments, matching options against the
 * flagOptions and valueOptions tables through pointers to CommandLine members. Words that are not
 * options are collected as the filter, input, output and name=value assignments. Bad arguments end
 * in ProgramError with kExitUsage, through Refuse or a direct throw. RefuseUnknownOption and
 * RefuseOutputOption add suggestions to the message: nearby option names, or the command rewritten
 * with the output as run takes it.
 */
#include "CommandLine.h"

#include "NearestNames.h"
#include "ProgramError.h"

#include <algorithm>
#include <map>

namespace Wendale::HostProgram
{

	namespace
	{

		// Every refusal here points to --help and exits with the usage status.
		[[noreturn]] void Refuse(std::string const& what)
		{
			throw ProgramError(what + " (see 'filterhost --help')", kExitUsage);
		}

		// The options of run that take a value, the field each one sets and what its value is.
		struct ValueOption
		{
			char const* name;
			// A pointer to a CommandLine member lets TakeOption set any option's field from this
			// one table.
			std::optional<std::string> CommandLine::*field;
			char const* value;
		};
		// This table drives the parsing (TakeOption), the argument test (NamesAnOption) and the
		// suggestions (RefuseUnknownOption). A new value option therefore needs only a row here
		// and a field.
		ValueOption const valueOptions[] = {
			{"--replay", &CommandLine::replay, "a file name"},
			{"--record", &CommandLine::record, "a file name"},
			{"--selection", &CommandLine::selection, "a file name"},
			{"--format", &CommandLine::format, "a format"},
			{"--max-megapixels", &CommandLine::maxMegapixels, "a number"},
			{"--quality", &CommandLine::quality, "a number"},
		};

		// The largest limit taken: a million megapixels of 4 16-bit channels would be 8 TB.
		constexpr std::uint32_t kLargestMegapixelLimit = 1000000;

		// The value of a whole-number option, from 1 to `largest` (at most 7 digits); `what`
		// is what it counts, named in the refusal.
		std::uint32_t WholeNumber(std::string const& option, std::string const& text, std::string const& what,
								  std::uint32_t largest)
		{
			std::uint64_t value = 0;
			// At most seven digits keeps the accumulated value below ten million, so it cannot
			// overflow even before the range check. A non-digit still feeds value, but valid is
			// already false, so the result is refused.
			bool valid = !text.empty() && text.size() <= 7;
			for (char c : text)
			{
				valid = valid && c >= '0' && c <= '9';
				value = value * 10 + static_cast<std::uint64_t>(c - '0');
			}
			// For example, --quality=0 and --quality=101 are both refused with "from 1 to 100".
			// --max-megapixels=12a is refused because of the letter.
			if (!valid || value < 1 || value > largest)
				Refuse(option + "=" + text + ": give a whole number" + what + " from 1 to " + std::to_string(largest));
			return static_cast<std::uint32_t>(value);
		}

		struct FlagOption
		{
			char const* name;
			bool CommandLine::*field;
		};
		// -q and --quiet set the same field. A flag given twice is simply set again, not refused.
		FlagOption const flagOptions[] = {
			{"--defaults", &CommandLine::defaults}, {"--dialog", &CommandLine::dialog},
			{"--quiet", &CommandLine::quiet},       {"-q", &CommandLine::quiet},
			{"--time", &CommandLine::time},
		};

		bool AsksForHelp(std::string const& argument)
		{
			return argument == "--help" || argument == "-h";
		}

		// Refuses an option of run that is not one, naming the options it may have meant.
		[[noreturn]] void RefuseUnknownOption(std::string const& argument)
		{
			std::vector<std::string> names;
			for (FlagOption const& option : flagOptions)
				names.emplace_back(option.name);
			for (ValueOption const& option : valueOptions)
				names.emplace_back(option.name);
			names.emplace_back("--help");
			// Compared without their dashes, which every option has.
			auto const bare = [](std::string const& name) {
				std::size_t const start = name.find_first_not_of('-');
				return start == std::string::npos ? std::string() : name.substr(start);
			};
			std::vector<std::string> bareNames;
			for (std::string const& name : names)
				bareNames.push_back(bare(name));
			// Only the part before '=' is compared, so "--replai=x.txt" can suggest --replay.
			std::string const given = bare(argument.substr(0, argument.find('=')));
			std::vector<std::string> meant;
			// The indices index bareNames, which lines up with names, so each suggestion is shown
			// with its dashes.
			for (std::size_t near : NearestNames(given, bareNames))
				meant.push_back(names[near]);
			// A single-dash word with no close option, such as "-photo.jpg", is most likely a file
			// name, so the message says how to give one.
			if (meant.empty() && argument.rfind("--", 0) != 0)
				Refuse(argument + ": unknown option of run; a file whose name begins with '-' is given after --");
			if (meant.empty())
				Refuse(argument + ": unknown option of run");
			throw ProgramError(argument + ": unknown option of run; did you mean " + ListText(meant, "or") + "?",
							   kExitUsage);
		}

		// Whether an argument names an option of run (with its value after '=', for one that
		// takes a value).
		bool NamesAnOption(std::string const& argument)
		{
			if (AsksForHelp(argument))
				return true;
			for (FlagOption const& option : flagOptions)
				if (argument == option.name)
					return true;
			for (ValueOption const& option : valueOptions)
				if (argument == option.name || argument.rfind(std::string(option.name) + "=", 0) == 0)
					return true;
			return false;
		}

		// The value of an output option as other programs have it (-o FILE, --output=FILE),
		// or none when the argument is not one.
		std::optional<std::string> OutputOption(std::string const& argument)
		{
			for (std::string const name : {"-o", "--out", "--output"})
			{
				// An empty result means the value follows as the next argument ("-o out.jpg").
				if (argument == name)
					return std::string();
				// The prefix match also accepts "-o=out.jpg".
				if (argument.rfind(name + "=", 0) == 0)
					return argument.substr(name.size() + 1);
			}
			return std::nullopt;
		}

		// Refuses the output option at arguments[i] with the command as run takes it: the
		// output named after the input.
		[[noreturn]] void RefuseOutputOption(std::vector<std::string> const& arguments, std::size_t i,
											 std::string output)
		{
			std::size_t skip = i;
			// For "-o out.jpg", skip extends over the value so that the loop drops both words.
			if (output.empty() && i + 1 < arguments.size())
				output = arguments[skip = i + 1];
			// The arguments but the option, and how many of them are the filter and files.
			std::vector<std::string> words;
			std::size_t named = 0, second = 0;
			bool optionsEnded = false;
			for (std::size_t k = 0; k < arguments.size(); ++k)
			{
				std::string const& argument = arguments[k];
				if (k >= i && k <= skip)
					continue;
				words.push_back(argument);
				bool const option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
				optionsEnded = optionsEnded || argument == "--";
				// Appending "=" tests whether the word is a value option, because only those match
				// name=. A flag such as --quiet= matches nothing.
				bool const takesValue = argument.find('=') == std::string::npos && NamesAnOption(argument + "=");
				if (option && takesValue && k + 1 < arguments.size())
					words.push_back(arguments[++k]); // an option's value
				else if (k > 0 && !option && argument.find('=') == std::string::npos && ++named == 2)
					second = words.size();
			}
			std::string example = "filterhost run <filter> <input> <output>";
			// When the filter and input cannot be told apart, or no output name was given, the
			// generic form is shown.
			if (named == 2 && !output.empty())
			{
				words.insert(words.begin() + static_cast<std::ptrdiff_t>(second), output);
				example = "filterhost " + CommandText(words);
			}
			throw ProgramError(arguments[i] +
								   ": unknown option of run; the output is the file named after the input: " + example,
							   kExitUsage);
		}

		// Takes one option of run at arguments[i]; false when it is not an option. `given`
		// holds how each value option was given before, so that one given twice is refused.
		bool TakeOption(std::vector<std::string> const& arguments, std::size_t& i, CommandLine& line,
						std::map<std::string, std::string>& given)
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
				std::string asGiven;
				if (argument == name)
				{
					// A value option as the last argument has no value to take.
					if (i + 1 == arguments.size())
						Refuse(name + " needs " + option.value);
					// Moves i onto the value, so the caller's loop continues after it.
					line.*option.field = arguments[++i];
					asGiven = name + " " + arguments[i];
				}
				else if (argument.rfind(name + "=", 0) == 0)
				{
					line.*option.field = argument.substr(name.size() + 1);
					asGiven = argument;
				}
				else
				{
					continue;
				}
				// Keyed by the option's name, so "--replay=a" and "--replay b" count as the same
				// option given twice.
				if (auto const [first, isNew] = given.emplace(name, asGiven); !isNew)
					throw ProgramError(asGiven + ": " + name + " is given twice (first as " + first->second + ")",
									   kExitUsage);
				return true;
			}
			return false;
		}

		CommandLine ParseRun(std::vector<std::string> const& arguments)
		{
			CommandLine line;
			line.command = CommandLine::Command::Run;
			// Help asked anywhere before "--" wins over every other check, even on a line with
			// errors. After "--", "-h" is a file.
			auto const optionsEnd = std::find(arguments.begin() + 1, arguments.end(), "--");
			if (std::any_of(arguments.begin() + 1, optionsEnd, AsksForHelp))
			{
				line.command = CommandLine::Command::RunHelp;
				return line;
			}
			std::vector<std::string> positional;
			std::map<std::string, std::string> givenOptions;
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
					// TakeOption runs first. A word it does not take is then checked as an output
					// option and refused, or else refused as unknown.
					if (TakeOption(arguments, i, line, givenOptions))
						continue;
					if (std::optional<std::string> const output = OutputOption(argument))
						RefuseOutputOption(arguments, i, *output);
					RefuseUnknownOption(argument);
				}
				else if (optionsEnded && positional.size() >= 3 && NamesAnOption(argument))
				{
					// Past the filter and the files: an option meant, given where it is none.
					Refuse(argument + ": an option after --, which ends the options; give the options before --");
				}
				else
				{
					positional.push_back(argument);
				}
			}
			// The count is checked before the number options are read, so a missing file is
			// reported ahead of a bad number.
			if (positional.size() < 3)
				Refuse("run needs a filter, an input file and an output file");
			line.filter = positional[0];
			line.input = positional[1];
			line.output = positional[2];
			line.assignments.assign(positional.begin() + 3, positional.end());
			// The numbers are checked after the loop, once each option's last (and only) value is
			// known.
			if (line.maxMegapixels)
				line.megapixelLimit =
					WholeNumber("--max-megapixels", *line.maxMegapixels, " of megapixels", kLargestMegapixelLimit);
			if (line.quality)
				line.jpegQuality = static_cast<int>(WholeNumber("--quality", *line.quality, "", 100));
			return line;
		}

		// help, help run, help <filter>.
		CommandLine ParseHelp(std::vector<std::string> const& arguments)
		{
			CommandLine line;
			line.command = CommandLine::Command::Help;
			// arguments[0] is "help" itself, so a size above 2 means more than one topic.
			if (arguments.size() > 2)
				Refuse("help takes one filter name (or a command)");
			if (arguments.size() == 1)
				return line;
			std::string const& topic = arguments[1];
			if (topic == "run")
			{
				line.command = CommandLine::Command::RunHelp;
			}
			else if (topic != "list" && topic != "about" && topic != "help" && !AsksForHelp(topic))
			{
				line.command = CommandLine::Command::FilterHelp;
				line.filter = topic;
			}
			return line;
		}

	} // namespace

	CommandLine ParseCommandLine(std::vector<std::string> const& arguments)
	{
		CommandLine line;
		// With no arguments, the line keeps its default command.
		if (arguments.empty())
			return line;
		std::string const& command = arguments[0];
		// Looks past the command word for -h or --help. Only list and about use it, turning their
		// help requests into the general help before their argument counts are checked.
		bool const helpAsked = std::any_of(arguments.begin() + 1, arguments.end(), AsksForHelp);
		if (AsksForHelp(command))
		{
			line.command = CommandLine::Command::Help;
		}
		else if (command == "--version")
		{
			line.command = CommandLine::Command::Version;
		}
		else if (command == "help")
		{
			line = ParseHelp(arguments);
		}
		else if ((command == "list" || command == "about") && helpAsked)
		{
			line.command = CommandLine::Command::Help;
		}
		else if (command == "list")
		{
			line.command = CommandLine::Command::List;
			// Only the single argument --long is accepted, so "list --long --long" is refused.
			line.longList = arguments.size() == 2 && arguments[1] == "--long";
			if (arguments.size() != 1 && !line.longList)
				Refuse("list takes no arguments but --long");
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
			// An unknown command is not refused here; the caller decides what to do with it.
			line.command = CommandLine::Command::Unknown;
		}
		return line;
	}

	std::string CommandText(std::vector<std::string> const& words)
	{
		std::string text;
		for (std::string const& word : words)
		{
			if (!text.empty())
				text += ' ';
			// Characters in this set need no quoting in a shell, so the word is copied as it is.
			// An empty word is never plain, so it comes out as "".
			bool const plain =
				!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
														"0123456789-_./:=+,@%") == std::string::npos;
			if (plain)
				text += word;
			else if (word.find_first_of("$`\\\"!") == std::string::npos)
				text += '"' + word + '"';
			else
			{
				// Otherwise single quotes are used, and each ' inside becomes '\'' (close, escaped
				// quote, reopen). For example, a$b's becomes 'a$b'\''s'.
				text += '\'';
				for (char c : word)
					text += c == '\'' ? std::string("'\\''") : std::string(1, c);
				text += '\'';
			}
		}
		return text;
	}

	std::string UsageText()
	{
		return R"(Usage: filterhost list [--long]
  or:  filterhost help [<filter> | run]
  or:  filterhost about <filter>
  or:  filterhost run <filter> <input> <output> [name=value ...] [options]
  or:  filterhost --help | --version
)";
	}

	namespace
	{

		// The part of the help about run, in --help and in run's own help.
		std::string RunSection()
		{
			// Shared by HelpText and RunHelpText so the two texts say the same thing. The JPEG
			// quality and megapixel defaults are taken from the ImageIO constants, so they match
			// the values actually used.
			return R"(The input may be '-' (standard input) or a pipe: it is read once. The output
may be '-' (standard output), a named pipe or a device such as /dev/null: the
image is written to it once complete. The input, the output, the --record file
and the --selection mask must be four different files; a standard stream
redirected from or to a file counts as that file.

Parameters: name=value sets a parameter by its name or its key, in any case
(amount=0.5 or peL1=0.5 for Orvane); a name with a space is written with '-'
(auto-contrast=true) or quoted ("auto contrast=true"). The value is of the
parameter's type: integer or float (decimal), true/false or text (at most 255
bytes). 'filterhost help <filter>' describes each parameter, with its range,
its default and how the filter's dialog shows it.
A run with no parameters uses the settings of the filter's last dialog (its
defaults before the first), a run with one parameter the defaults for the
others; --defaults ignores the settings of the last dialog.

Options of run:
  --defaults        run from the defaults (and the parameters given), ignoring
                    the settings of the last dialog
  --replay FILE     run with the parameters of an action file made by --record
                    (name=value parameters take precedence); it must be a
                    regular file of the filter's keys, at most 1 MiB
  --record FILE     save the parameters of this run as an action file: the
                    values 'help <filter>' lists, as the filter used them. A
                    replay takes the rest from each photograph: Kestrane's
                    and Mirelle's f-number from its EXIF (one chosen in the
                    dialog is not recorded) and, with automatic focus on, a
                    new estimate of the focus (automatic-focus=0 given with
                    --replay keeps the recorded one)
  --format FORMAT   write the output as tif, png or jpg; needed for the output
                    '-', refused when the output's extension names another
  --selection FILE  filter only where a greyscale mask of the image's size is
                    selected: 0 keeps the input, 255 takes the filter's result,
                    values between blend the two
  --dialog          set the parameters in the filter's dialog, with previews of
                    the input image (needs a display); OK filters and writes,
                    Cancel writes nothing (exit status 3)
  -q, --quiet       show no progress bar, no warning and none of the filter's
                    notes (such as the focus it estimated); errors still show
  --time            print the seconds spent reading, filtering and writing
  --quality N       the quality of a JPEG output, from 1 (smallest file) to 100
                    (least loss; default )" +
				   std::to_string(Wendale::ImageIO::kDefaultJpegQuality) + R"(). The file is coded in one pass as
                    it is written, with the standard Huffman tables: a few
                    percent larger than with tables made for the image (more
                    for a noisy image), which would take memory for all of it
  --max-megapixels N
                    refuse input images of more than N million pixels before
                    reading their pixels (default )" +
				   std::to_string(Wendale::ImageIO::kDefaultMaxMegapixels) + R"(: a 16-bit RGB image takes
                    6 MB per megapixel, and a run holds it twice)
  -h, --help        show the help of run
  --                end the options: every argument after it is the filter, a
                    file or a parameter, even one that begins with '-' (a file
                    so named may also be given as ./-photo.jpg)

A value given outside its parameter's range is left to the filter, which
decides what to make of it; a warning names the parameter and the value the
filter used. A parameter, or an option that takes a value, is given once: twice
is refused.
)";
		}

	} // namespace

	std::string RunHelpText()
	{
		return "Usage: filterhost run <filter> <input> <output> [name=value ...] [options]\n\n"
			   "Runs a filter on an image file and writes the result.\n\n" +
			   RunSection();
	}

	// programPluginsFolder is inserted where the plugin search order names the last folder.
	std::string HelpText(std::string const& programPluginsFolder)
	{
		return UsageText() + R"(
Runs the image filters on image files. 'filterhost list' shows the installed
filters, 'filterhost help <filter>' the parameters of one. A filter is named by
its product name or its bundle's name, in any case and without its version
("orvane" for "Orvane V2"), or by the start of one that names no other filter.

)" + RunSection() +
			   R"(
Images: TIFF, PNG and JPEG, 8- or 16-bit greyscale or RGB; an alpha channel is
kept as an extra channel. The output's extension names its format; 16-bit
images stay 16-bit unless the format holds 8 bits only (JPEG). EXIF data and
the ICC profile are carried over where the format holds them. The output is
written only when the filter succeeded: a failed run, or one stopped by Ctrl-C
or another signal (even while the output is written), leaves every file as it
was and no temporary file behind. A file the output replaces keeps its owner,
group, permissions and extended attributes (tags): another user's file is
refused before the run, but for root. Its other names (hard links) keep the
old image.

Filters are bundles (Name.plugin) found in the folders of $WENDALE_PLUGIN_PATH
(separated by ':'), then in $XDG_DATA_HOME/wendale/plugins (by default
~/.local/share/wendale/plugins), then in )" +
			   programPluginsFolder + R"(.
When two folders hold the same filter, the first one runs ('list --long' names
the others).

Exit status: 0 done; 1 the run failed (an image file, the filter or the
output); 2 a command-line error (an option, a filter name, a parameter, an
action file of another filter, or two roles given one file); 3 cancelled in
the filter; 128 + the signal's number when stopped by one: 130 Ctrl-C, 143
SIGTERM, 129 SIGHUP.
)";
	}

} // namespace Wendale::HostProgram
