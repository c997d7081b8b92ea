// Runs the fuzz target over the files named on the command line (the seed
// corpus), for builds without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

int main(int argc, char** argv)
{
	for (int i = 1; i < argc; ++i)
	{
		std::ifstream file(argv[i], std::ios::binary);
		if (!file)
		{
			std::cerr << "cannot read " << argv[i] << std::endl;
			return 1;
		}
		std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
		// Every prefix too: the reader must stop at the end of any block.
		for (std::size_t size = 0; size < bytes.size(); ++size)
			LLVMFuzzerTestOneInput(bytes.data(), size);
	}
	std::cout << argc - 1 << " inputs read" << std::endl;
	return 0;
}
