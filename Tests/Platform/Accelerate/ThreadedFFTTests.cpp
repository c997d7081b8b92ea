#include "NaiveDFT.h"
#include "vDSP.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// Forward then inverse of a 512 x 64 image (a size no other test plans, so
	// the threads also race to make its plans); answers both results.
	std::vector<float> TransformTwice(std::vector<float> block)
	{
		FFTSetup setup = create_fftsetup(9, kFFTRadix2);
		DSPSplitComplex split{block.data(), block.data() + block.size() / 2};
		fft2d_zrip(setup, &split, 1, 0, 9, 6, kFFTDirection_Forward);
		std::vector<float> result = block;
		fft2d_zrip(setup, &split, 1, 0, 9, 6, kFFTDirection_Inverse);
		result.insert(result.end(), block.begin(), block.end());
		destroy_fftsetup(setup);
		return result;
	}
}

TEST(ThreadedFFT, EightThreadsGiveTheSameBitsAsOne)
{
	std::vector<float> const image = Wendale::TestSupport::RandomValues(512 * 64, 5u);
	std::vector<std::vector<float>> results(8);
	std::vector<std::thread> threads;
	for (auto& result : results)
		threads.emplace_back([&result, &image] {
			for (int repeat = 0; repeat < 4; ++repeat)
				result = TransformTwice(image);
		});
	for (auto& thread : threads)
		thread.join();
	std::vector<float> const alone = TransformTwice(image);
	for (auto const& result : results)
		EXPECT_TRUE(result == alone);
}
