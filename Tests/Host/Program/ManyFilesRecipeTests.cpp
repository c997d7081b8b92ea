// The README's recipes for a folder of photographs, run as a user copies them: taken from the
// README itself, so that what it tells is what is tested.
#include "ChildProcess.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Wendale::TestSupport
{
	namespace
	{

		// The shell blocks (```sh ... ```) of the README's section "Many files", in order.
		std::vector<std::string> ManyFilesBlocks()
		{
			std::ifstream readme(README_PATH);
			std::stringstream text;
			text << readme.rdbuf();
			std::string const all = text.str();
			std::size_t const section = all.find("\n## Many files\n");
			std::size_t const next = all.find("\n## ", section + 1);
			EXPECT_NE(section, std::string::npos);
			std::string const body = all.substr(section, next - section);
			std::vector<std::string> blocks;
			for (std::size_t at = body.find("```sh\n"); at != std::string::npos; at = body.find("```sh\n", at))
			{
				std::size_t const end = body.find("```\n", at + 6);
				blocks.push_back(body.substr(at + 6, end - at - 6));
				at = end + 4;
			}
			return blocks;
		}

		bool HasCommand(std::string const& name)
		{
			ChildProcess which(ProgramStart{{"/bin/sh", "-c", "command -v " + name}, {"PATH=/usr/bin:/bin"}});
			return which.Wait() == 0;
		}

		// A folder of photographs reached through a link, as a mounted or synced one often is:
		// a camera's IMG_1.JPG beside another photograph IMG_1.jpg, a .jpeg, and a file that is
		// none. Each photograph has a width of its own, so that each output tells its input.
		struct LinkedPhotographs
		{
			TemporaryFolder folder;
			std::map<std::string, int> widths{
				{"IMG_0001.JPG", 40}, {"IMG_1.jpg", 41}, {"IMG_1.JPG", 42}, {"scan.jpeg", 43}};

			LinkedPhotographs()
			{
				std::filesystem::create_directories(folder.Path("build/Host/Program"));
				std::filesystem::create_symlink(FILTERHOST_PATH, folder.Path("build/Host/Program/filterhost"));
				std::filesystem::create_directory(folder.Path("card"));
				for (auto const& [name, width] : widths)
					Wendale::ImageIO::WriteImageFileAs(PatternImage(width, 24, 3, 8),
													   Wendale::ImageIO::ImageFileFormat::Jpeg,
													   folder.Path("card/" + name));
				std::ofstream(folder.Path("card/notes.txt")) << "not a photograph\n";
				std::filesystem::create_directory_symlink("card", folder.Path("photos"));
			}

			// Runs shell lines in the folder; their exit status.
			int Run(std::string const& lines)
			{
				ProgramStart start{{"/bin/sh", "-c", "set -e\n" + lines},
								   {"PATH=/usr/bin:/bin", "WENDALE_PREFERENCES_DIR=" + folder.Path("prefs"),
									"XDG_DATA_HOME=/nonexistent-wendale-test-data", "HOME=" + folder.Path(".")}};
				start.workingFolder = folder.Path(".");
				ChildProcess shell(start);
				int const status = shell.Wait();
				EXPECT_EQ(status, 0) << lines << "\n" << shell.Error();
				return status;
			}

			// Each photograph filtered once, to an output of its own named after it.
			void ExpectEachPhotographItsOutput(std::string const& product)
			{
				std::vector<std::string> expected;
				for (auto const& [name, width] : widths)
					expected.push_back(name + "-" + product + ".png");
				std::sort(expected.begin(), expected.end());
				std::vector<std::string> made;
				for (auto const& entry : std::filesystem::directory_iterator(folder.Path("out")))
					made.push_back(entry.path().filename().string());
				std::sort(made.begin(), made.end());
				ASSERT_EQ(made, expected);
				for (auto const& [name, width] : widths)
					EXPECT_EQ(
						Wendale::ImageIO::ReadImageFile(folder.Path("out/" + name + "-" + product + ".png")).Width(),
						width)
						<< name;
			}
		};

	} // namespace

	// Both recipes (GNU parallel where it is installed, and xargs) over a folder that is a link:
	// every JPEG once, .jpeg included, and photographs whose names differ only in case each to
	// an output of its own.
	TEST(ManyFilesRecipe, TakesEveryJpegOfAFolderThatIsALinkOnceEachToAnOutputOfItsOwn)
	{
		std::vector<std::string> const blocks = ManyFilesBlocks();
		ASSERT_GE(blocks.size(), 2u);
		// the first block: record, make the folder, run over the folder with parallel
		std::string const& first = blocks[0];
		std::size_t const batch = first.find("find ");
		ASSERT_NE(batch, std::string::npos) << first;
		ASSERT_NE(blocks[1].find("xargs"), std::string::npos) << blocks[1];

		std::vector<std::string> runs{blocks[1]};
		if (HasCommand("parallel"))
			runs.push_back(first.substr(batch));
		for (std::string const& run : runs)
		{
			SCOPED_TRACE(run);
			LinkedPhotographs photographs;
			ASSERT_EQ(photographs.Run(first.substr(0, batch)), 0);
			std::filesystem::remove(photographs.folder.Path("first.png"));
			ASSERT_EQ(photographs.Run(run), 0);
			photographs.ExpectEachPhotographItsOutput("orvane");
		}
	}

} // namespace Wendale::TestSupport
