// The entry point of a fuzz target in builds without libFuzzer: runs the target once over
// each file named on the command line and each file in the folders named (their sub-folders
// too), in name order; with --prefixes, over every prefix of each file as well (a parser must
// stop at the end of any input). A finding ends the process as it would under libFuzzer (an
// abort, a sanitizer's report); a file or folder that cannot be read, or no input at all,
// fails the replay.
//   _fuzz<target> [--prefixes] <file or folder>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace
{

	// The files a command-line argument names: itself, or the files of the folder.
	std::vector<std::filesystem::path> InputsOf(std::filesystem::path const& named)
	{
		if (!std::filesystem::is_directory(named))
			return {named};
		std::vector<std::filesystem::path> files;
		for (auto const& entry : std::filesystem::recursive_directory_iterator(named))
			if (!entry.is_directory())
				files.push_back(entry.path());
		std::sort(files.begin(), files.end());
		return files;
	}

	bool Replay(std::filesystem::path const& path, bool prefixes)
	{
		std::ifstream file(path, std::ios::binary);
		if (!file)
		{
			std::cerr << "cannot read " << path.string() << std::endl;
			return false;
		}
		std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
		for (std::size_t size = 0; prefixes && size < bytes.size(); ++size)
			LLVMFuzzerTestOneInput(bytes.data(), size);
		return true;
	}

} // namespace

int main(int argc, char** argv)
{
	bool const prefixes = argc > 1 && std::strcmp(argv[1], "--prefixes") == 0;
	std::size_t replayed = 0;
	try
	{
		for (int i = prefixes ? 2 : 1; i < argc; ++i)
		{
			if (!std::filesystem::exists(argv[i]))
			{
				std::cerr << "no such file or folder: " << argv[i] << std::endl;
				return 1;
			}
			for (std::filesystem::path const& input : InputsOf(argv[i]))
			{
				if (!Replay(input, prefixes))
					return 1;
				++replayed;
			}
		}
	}
	catch (std::filesystem::filesystem_error const& error)
	{
		std::cerr << error.what() << std::endl;
		return 1;
	}
	if (replayed == 0)
	{
		std::cerr << "usage: " << argv[0] << " [--prefixes] <file or folder>... (no input given)" << std::endl;
		return 1;
	}
	std::cout << replayed << " inputs ran clean" << (prefixes ? ", every prefix too" : "") << std::endl;
	return 0;
}
