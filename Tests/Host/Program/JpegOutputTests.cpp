// JPEG outputs of the program run as a process: the quality asked for reaches the file,
// which is coded in one pass with the standard Huffman tables.
#include "ChildProcess.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProgramError.h"
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::TestSupport::ProgramResult;
		using Wendale::TestSupport::RunProgram;
		using Wendale::TestSupport::TemporaryFolder;

		// filterhost with the test bundles, the invert filter handing every pixel back.
		ProgramResult RunInvert(std::string const& input, std::string const& output,
								std::vector<std::string> const& options)
		{
			std::vector<std::string> arguments{FILTERHOST_PATH, "run", "test invert", input, output, "tiN1=0"};
			arguments.insert(arguments.end(), options.begin(), options.end());
			return RunProgram({arguments,
							   {"PATH=/usr/bin:/bin", "XDG_DATA_HOME=/nonexistent-wendale-test-data",
								std::string("WENDALE_PLUGIN_PATH=") + INVERT_BUNDLES_DIR}});
		}

		// The options as one line, for messages.
		std::string Joined(std::vector<std::string> const& options)
		{
			std::string line;
			for (std::string const& option : options)
				line += (line.empty() ? "" : " ") + option;
			return line;
		}

		// What a decoder reads in the header of a JPEG file (one the host's reader took).
		struct JpegTables
		{
			int lumaDcQuantiser = 0; // the first value of the luminance quantisation table
			std::vector<int> lumaDcCodeLengths; // codes of each length, 1 to 16 bits
		};

		JpegTables ReadTables(std::string const& path)
		{
			FILE* file = std::fopen(path.c_str(), "rb");
			if (file == nullptr)
				return {};
			jpeg_decompress_struct info{};
			jpeg_error_mgr errors{};
			info.err = jpeg_std_error(&errors);
			jpeg_create_decompress(&info);
			jpeg_stdio_src(&info, file);
			jpeg_read_header(&info, TRUE);
			JpegTables tables;
			tables.lumaDcQuantiser = info.quant_tbl_ptrs[0]->quantval[0];
			tables.lumaDcCodeLengths.assign(info.dc_huff_tbl_ptrs[0]->bits + 1, info.dc_huff_tbl_ptrs[0]->bits + 17);
			jpeg_destroy_decompress(&info);
			std::fclose(file);
			return tables;
		}

		TEST(JpegOutput, TheQualityGivenReachesTheFileCodedWithTheStandardTables)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage const input = Wendale::TestSupport::PatternImage(96, 64, 3, 8);
			Wendale::ImageIO::WriteImageFile(input, folder.Path("in.png"));
			// The quality scales the standard luminance table, whose first value is 16 at 50
			// (libjpeg clamps it to 1..255).
			struct Case
			{
				std::vector<std::string> options;
				int quantiser;
			};
			Case const cases[] = {{{}, 2},
								  {{"--quality", "95"}, 2},
								  {{"--quality=50"}, 16},
								  {{"--quality", "1"}, 255},
								  {{"--quality", "100"}, 1}};
			std::map<int, std::uintmax_t> sizes;
			for (Case const& c : cases)
			{
				std::string const output = folder.Path("out.jpg");
				ProgramResult const run = RunInvert(folder.Path("in.png"), output, c.options);
				ASSERT_EQ(0, run.status) << Joined(c.options) << ": " << run.err;
				Wendale::ImageIO::HostImage const decoded = Wendale::ImageIO::ReadImageFile(output);
				EXPECT_EQ(input.Width(), decoded.Width());
				EXPECT_EQ(input.Height(), decoded.Height());
				JpegTables const tables = ReadTables(output);
				EXPECT_EQ(c.quantiser, tables.lumaDcQuantiser) << Joined(c.options);
				// The standard DC luminance codes (not tables fitted to the image in a second pass).
				EXPECT_EQ((std::vector<int>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}), tables.lumaDcCodeLengths)
					<< Joined(c.options);
				sizes[c.quantiser] = std::filesystem::file_size(output);
			}
			// Less loss, a larger file.
			EXPECT_LT(sizes[255], sizes[16]);
			EXPECT_LT(sizes[16], sizes[2]);
			EXPECT_LT(sizes[2], sizes[1]);
		}

		TEST(JpegOutput, AQualityOutsideOneToAHundredIsACommandLineError)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			std::vector<std::string> const cases[] = {
				{"--quality", "0"},           {"--quality", "101"}, {"--quality=-5"},  {"--quality", "9.5"},
				{"--quality", "abc"},         {"--quality="},       {"--quality= 50"}, {"--quality", "1e2"},
				{"--quality", "00000100000"}, {"--quality"}};
			for (std::vector<std::string> const& options : cases)
			{
				ProgramResult const run = RunInvert(folder.Path("in.png"), folder.Path("out.jpg"), options);
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, run.status) << Joined(options);
				std::vector<std::string> const lines = Lines(run.err);
				ASSERT_EQ(1u, lines.size()) << Joined(options) << ": " << run.err;
				EXPECT_EQ(0u, lines[0].rfind("filterhost: --quality", 0)) << lines[0];
			}
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

	} // namespace
} // namespace Wendale::TestSupport
