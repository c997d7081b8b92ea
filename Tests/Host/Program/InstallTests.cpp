// `cmake --install` into a temporary prefix, and the installed program run from there the
// way a person runs it: without the build folder, its plug-ins or any variable naming a
// folder.
#include "ChildProcess.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace
{

	namespace fs = std::filesystem;

	using Wendale::TestSupport::ChildProcess;
	using Wendale::TestSupport::ProgramResult;
	using Wendale::TestSupport::ProgramStart;
	using Wendale::TestSupport::RunProgram;
	using Wendale::TestSupport::TemporaryFolder;

	std::string const buildFolder = BUILD_DIR;

	bool InBuild(std::string const& text)
	{
		return text.find(buildFolder + "/") != std::string::npos;
	}

	// The lines of a text that mention the given part.
	std::vector<std::string> LinesWith(std::string const& text, std::string const& part)
	{
		std::vector<std::string> lines;
		std::istringstream in(text);
		for (std::string line; std::getline(in, line);)
			if (line.find(part) != std::string::npos)
				lines.push_back(line);
		return lines;
	}

	class Installed : public ::testing::Test
	{
	protected:
		// One installation for the tests of the suite.
		static void SetUpTestSuite()
		{
			_folder = std::make_unique<TemporaryFolder>();
			_prefix = _folder->Path("prefix");
			_installed = RunProgram({{CMAKE_COMMAND, "--install", buildFolder, "--prefix", _prefix}, {}, true});
			fs::create_directory(_folder->Path("work"));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
											 _folder->Path("work/in.png"));
		}
		static void TearDownTestSuite() { _folder.reset(); }

		void SetUp() override { ASSERT_EQ(0, _installed.status) << _installed.out << _installed.err; }

		// The installed program run in a folder of the temporary one, with an environment
		// that names no folder of the build (and no user plug-in folder).
		static ProgramStart Installation(std::vector<std::string> arguments, std::vector<std::string> variables = {})
		{
			arguments.insert(arguments.begin(), _prefix + "/bin/filterhost");
			std::string const work = _folder->Path("work");
			variables.insert(variables.end(),
							 {"PATH=/usr/bin:/bin", "HOME=" + work, "WENDALE_PREFERENCES_DIR=" + work});
			ProgramStart start{arguments, variables};
			start.workingFolder = work;
			return start;
		}
		static ProgramResult RunInstalled(std::vector<std::string> arguments, std::vector<std::string> variables = {})
		{
			return RunProgram(Installation(std::move(arguments), std::move(variables)));
		}

		static std::string ManualPage()
		{
			std::ifstream page(_prefix + "/share/man/man1/filterhost.1");
			return {std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
		}

		// A text as the manual page writes it: minus signs escaped.
		static std::string Roff(std::string text)
		{
			for (std::size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2)
				text.insert(at, 1, '\\');
			return text;
		}

		// The bundles the build made, by folder name: each one is installed.
		static std::vector<std::string> BuiltBundles()
		{
			std::vector<std::string> names;
			for (fs::directory_entry const& entry : fs::directory_iterator(PLUGINS_DIR))
				names.push_back(entry.path().filename().string());
			std::sort(names.begin(), names.end());
			return names;
		}

		static inline std::unique_ptr<TemporaryFolder> _folder;
		static inline std::string _prefix;
		static inline ProgramResult _installed;
	};

	TEST_F(Installed, EachFileFindsTheOthersRelativeToItselfAndNamesNoFolderOfTheBuild)
	{
		std::vector<std::string> files = {"bin/filterhost", "lib/" PLATFORM_WINDOWING_NAME,
										  "lib/" ONSCREEN_BACKEND_NAME};
		for (std::string const& bundle : BuiltBundles())
		{
			std::string const name = fs::path(bundle).stem().string();
			files.push_back("lib/wendale/plugins/" + bundle + "/Contents/Linux/" + name);
			EXPECT_TRUE(fs::is_regular_file(_prefix + "/lib/wendale/plugins/" + bundle +
											"/Contents/Resources/PluginProperties.xml"))
				<< bundle;
		}
		for (std::string const& file : files)
		{
			std::string const path = _prefix + "/" + file;
			ASSERT_TRUE(fs::is_regular_file(path)) << file;
			// Run paths start at the file's own folder; the strings the code holds (the
			// program's plug-in folder among them) name nothing in the build.
			ProgramResult const dynamic = RunProgram({{"/usr/bin/readelf", "-d", path}});
			ASSERT_EQ(0, dynamic.status) << dynamic.err;
			for (std::string const& line : LinesWith(dynamic.out, "path"))
				EXPECT_NE(std::string::npos, line.find("[$ORIGIN")) << file << ": " << line;
			ProgramResult const strings = RunProgram({{"/usr/bin/readelf", "-p", ".rodata", path}});
			EXPECT_FALSE(InBuild(strings.out)) << file << ": " << LinesWith(strings.out, buildFolder).front();
		}
		if (MAN_PAGE)
		{
			std::string const text = ManualPage();
			EXPECT_NE(std::string::npos, text.find("filterhost list")) << text;
			EXPECT_FALSE(InBuild(text)) << text;
		}
	}

	// The manual page describes each installed filter as its help does, and the folders of
	// the installation relative to it (PREFIX), never where it was installed; each of its
	// examples runs.
	TEST_F(Installed, TheManualPageSaysWhatTheInstalledProgramDoes)
	{
		if (!MAN_PAGE)
			GTEST_SKIP() << "help2man was not found: no manual page is installed";
		std::string const page = ManualPage();
		for (char const* section : {".SH FILTERS", ".SH ENVIRONMENT", ".SH FILES", ".SH EXAMPLES"})
			EXPECT_NE(std::string::npos, page.find(section)) << section;
		EXPECT_EQ(std::string::npos, page.find(Roff(_prefix))) << page;
		EXPECT_NE(std::string::npos, page.find("then in \\fI\\,PREFIX/lib/wendale/plugins\\/\\fP.")) << page;
		// The options of run, "--" among them.
		EXPECT_NE(std::string::npos, page.find("\\fB\\-\\-\\fR\nend the options: every argument after it is")) << page;

		ProgramResult const list = RunInstalled({"list"});
		std::vector<std::string> const listed = LinesWith(list.out, "  (");
		ASSERT_EQ(BuiltBundles().size(), listed.size()) << list.out;
		for (std::string const& header : listed)
		{
			std::string const filter = header.substr(0, header.find("  ("));
			ProgramResult const help = RunInstalled({"help", filter});
			ASSERT_EQ(0, help.status) << help.err;
			std::istringstream lines(help.out);
			for (std::string line; std::getline(lines, line);)
			{
				if (std::size_t const at = line.find(_prefix + "/"); at != std::string::npos)
					line.replace(at, _prefix.size(), "PREFIX");
				EXPECT_NE(std::string::npos, page.find(Roff(line) + "\n")) << filter << ": " << line;
			}
		}

		// The examples, on a camera photograph and a noisy picture in the working folder.
		Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
										 _folder->Path("work/photo.jpg"));
		Wendale::TestSupport::AddExifToFile(
			_folder->Path("work/photo.jpg"),
			Wendale::TestSupport::CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
		Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
										 _folder->Path("work/noisy.png"));
		std::vector<std::string> const examples = LinesWith(page, "filterhost run ");
		EXPECT_EQ(BuiltBundles().size(), examples.size()) << page;
		for (std::string example : examples)
		{
			for (std::size_t at; (at = example.find("\\-")) != std::string::npos;)
				example.erase(at, 1);
			std::istringstream words(example);
			std::vector<std::string> arguments{std::istream_iterator<std::string>(words),
											   std::istream_iterator<std::string>()};
			ProgramResult const run = RunInstalled({arguments.begin() + 1, arguments.end()});
			EXPECT_EQ(0, run.status) << example << ": " << run.err;
		}
	}

	TEST_F(Installed, TheProgramListsEachInstalledFilterOnceAndRunsEveryOneFromThePrefix)
	{
		ProgramResult const list = RunInstalled({"list"});
		ASSERT_EQ(0, list.status) << list.err;
		std::vector<std::string> const listed = LinesWith(list.out, "  (");
		EXPECT_EQ(BuiltBundles().size(), listed.size()) << list.out;
		for (std::string const& line : listed)
			EXPECT_NE(std::string::npos, line.find("  (" + _prefix + "/lib/wendale/plugins/")) << line;
		ProgramResult const help = RunInstalled({"--help"});
		EXPECT_NE(std::string::npos, help.out.find("then in " + _prefix + "/lib/wendale/plugins.")) << help.out;

		// Each filter runs its installed bundle, and every library the loader looks for or
		// opens lies outside the build.
		for (std::size_t i = 0; i < listed.size(); ++i)
		{
			std::size_t const open = listed[i].find("  (");
			std::string const filter = listed[i].substr(0, open);
			std::string const bundle = listed[i].substr(open + 3, listed[i].size() - open - 4);
			std::string const output = "out" + std::to_string(i) + ".png";
			ProgramResult const run = RunInstalled({"run", filter, "in.png", output}, {"LD_DEBUG=libs,files"});
			EXPECT_EQ(0, run.status) << filter << ": " << run.err;
			EXPECT_NE(std::string::npos, run.err.find("file=" + bundle + "/Contents/Linux/")) << run.err;
			EXPECT_FALSE(InBuild(run.err)) << filter << ": " << LinesWith(run.err, buildFolder).front();
			EXPECT_EQ(64, Wendale::ImageIO::ReadImageFile(_folder->Path("work/" + output)).Width()) << filter;
		}
	}

	TEST_F(Installed, TheDialogOpensTheOnScreenBackendOfThePrefix)
	{
		// The dialog waits for a person: the program is ended once the backend is loaded.
		ChildProcess dialog(Installation({"run", "Negative V2", "in.png", "dialog.png", "--dialog"},
										 {"QT_QPA_PLATFORM=offscreen", "LD_DEBUG=files"}));
		dialog.WaitForError(ONSCREEN_BACKEND_NAME, std::chrono::seconds(30));
		dialog.Signal(SIGKILL);
		dialog.Wait();
		std::vector<std::string> const loaded =
			LinesWith(dialog.Error(), "file=" + _prefix + "/lib/" ONSCREEN_BACKEND_NAME);
		EXPECT_FALSE(loaded.empty()) << dialog.Error();
		EXPECT_FALSE(InBuild(dialog.Error())) << LinesWith(dialog.Error(), buildFolder).front();
	}

} // namespace
