/*
 * Exercises the shared 2D and 1D transformers. It covers scaling factors and the cache of setups
 * keyed by the log2 of the larger extent. It covers in-place and out-of-place transforms, the
 * checks that refuse bad extents before any write, the transform counter, and buffer transforms
 * that share one block. It also checks the setup helpers that pack even and odd samples and fill
 * imaginary parts. CountingFactory stands in for the lockable memory factory to count allocations.
 * The last test runs eight threads on one engine and expects identical bits.
 */
#include "MFourierTransform.h"
#include "TestRings.h"
#include "XDelegatedMemory.h"
#include "XFFTSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace XFFT;

namespace
{
	std::vector<float> RandomFloats(std::size_t count, unsigned seed)
	{
		std::vector<float> values(count);
		Wendale::TestSupport::FillRandomly(values, seed, -1.0f, 1.0f);
		return values;
	}

	bool HasSetupFor(unsigned long log2)
	{
		// Cached lengths are log2 values, so 8 stands for 256.
		std::vector<unsigned long> const lengths = GetTransformer().GetCachedSetupLengths();
		return std::find(lengths.begin(), lengths.end(), log2) != lengths.end();
	}

	// Atomic, so counting is well defined even if the factory runs on several threads.
	std::atomic<int> allocations{0};

	XLockableMemory* CountingFactory(unsigned long n)
	{
		++allocations;
		// Hands over to the heap factory, so only the count differs.
		return XDelegatedMemory::ManufactureHeapLockableMemory(n);
	}
}

TEST(TransformEngine, ScalingValues)
{
	XFourierTransform<2> const& transformer = XFFT2D::GetTransformer();
	XMathVector<2, int> const extents = MakeVector(256, 128);
	// Forward scaling is 0.5 for any extents, as 3 x 5 shows. Inverse scaling is 1/(W H) = 1/32768
	// for 256 x 128, and the total is their product, 1/65536.
	EXPECT_EQ(transformer.GetForwardScaling(MakeVector(3, 5)), 0.5f);
	EXPECT_EQ(transformer.GetForwardScalingForComplex(extents), 1.0f);
	EXPECT_EQ(transformer.GetInverseScaling(extents), 1.0f / 32768.0f);
	EXPECT_EQ(transformer.GetInverseScalingForComplex(extents), 1.0f / 32768.0f);
	EXPECT_EQ(transformer.GetTotalScaling(extents), 1.0f / 65536.0f);
}

TEST(TransformEngine, SetupsAreCachedByTheLog2OfTheLargerExtent)
{
	std::vector<float> a(256 * 64), b(512 * 512);
	XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(256, 64), a.data()));
	EXPECT_TRUE(HasSetupFor(8));
	std::size_t const entries = GetTransformer().GetCachedSetupLengths().size();
	// 64 x 256 has the same larger extent as 256 x 64, log2 8, so no entry is added. 512 x 512
	// adds 9.
	XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(64, 256), a.data()));
	EXPECT_EQ(GetTransformer().GetCachedSetupLengths().size(), entries);
	XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(512, 512), b.data()));
	EXPECT_TRUE(HasSetupFor(9));
}

TEST(TransformEngine, ASetupThatCannotBeMadeIsAMemoryFailureAndIsNotCached)
{
	// A setup of length 2^40 cannot be made. The failure surfaces as XOSErrException and leaves no
	// cache entry.
	EXPECT_THROW(GetTransformer().GetSetup(40), XOSErrException);
	EXPECT_FALSE(HasSetupFor(40));
}

TEST(TransformEngine, ForwardThenInverseInPlaceGivesTwiceWHTimesTheImage)
{
	std::vector<float> const image = RandomFloats(64 * 32, 1);
	std::vector<float> block = image;
	XSpatialReal<2> const ring(MakeVector(64, 32), block.data());
	// The in-place spectrum uses the same floats and extents.
	XFrequencyHermitian<2> const spectrum = XFFT2D::GetTransformer().DoForwardTransformInPlace(ring);
	EXPECT_EQ(spectrum.GetData(), block.data());
	EXPECT_EQ(spectrum.GetExtents(), ring.GetExtents());
	XSpatialReal<2> const back = XFFT2D::GetTransformer().DoInverseTransformInPlace(spectrum);
	for (std::size_t i = 0; i < image.size(); ++i)
		ASSERT_NEAR(back.GetData()[i], 4096.0f * image[i], 0.05f) << i;
}

TEST(TransformEngine, SpectraUseTheForwardSignAndThePlatformScaling)
{
	std::vector<float> block(32, 0.0f);
	XSpatialReal<2> const ring(MakeVector(8, 4), block.data());
	ring.SetCell(1.0f, 0, 0);
	XFrequencyHermitian<2> const atOrigin = XFFT2D::GetTransformer().DoForwardTransformInPlace(ring);
	XMathRectInt<2, int> const bounds = atOrigin.GetReadBounds();
	for (std::size_t i = 0; i < bounds.GetCount(); ++i)
		EXPECT_EQ(atOrigin.GetCell(bounds[i][0], bounds[i][1]), std::complex<float>(2.0f, 0.0f));

	std::fill(block.begin(), block.end(), 0.0f);
	ring.SetCell(1.0f, 1, 0);
	XFrequencyHermitian<2> const shifted = XFFT2D::GetTransformer().DoForwardTransformInPlace(ring);
	float const pi = std::acos(-1.0f);
	// An impulse at (1, 0) gives 2 * exp(-2 pi i u / 8) in any row, here row 1: the forward sign
	// is negative.
	for (int u = -4; u < 4; ++u)
	{
		std::complex<float> const cell = shifted.GetCell(u, 1);
		EXPECT_NEAR(cell.real(), 2.0f * std::cos(2 * pi * u / 8), 1e-6f) << u;
		EXPECT_NEAR(cell.imag(), -2.0f * std::sin(2 * pi * u / 8), 1e-6f) << u;
	}
}

TEST(TransformEngine, OutOfPlaceTransformsNeedEqualExtentsAndWriteNothingOtherwise)
{
	std::vector<float> image = RandomFloats(64 * 32, 2), spectrum(64 * 32, 7.0f);
	// Swapped extents, 32 x 64, are refused before any write, so the 7s remain.
	EXPECT_THROW(
		XFFT2D::GetTransformer().DoForwardTransform(XSpatialReal<2>(MakeVector(64, 32), image.data()),
													XFrequencyHermitian<2>(MakeVector(32, 64), spectrum.data())),
		XAssertionFailedException);
	EXPECT_EQ(spectrum, std::vector<float>(64 * 32, 7.0f));

	std::vector<float> inPlace = image;
	XFFT2D::GetTransformer().DoForwardTransform(XSpatialReal<2>(MakeVector(64, 32), image.data()),
												XFrequencyHermitian<2>(MakeVector(64, 32), spectrum.data()));
	XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(64, 32), inPlace.data()));
	// Out of place into its own block gives the same floats as in place.
	EXPECT_EQ(spectrum, inPlace);
}

TEST(TransformEngine, ExtentsThatAreNotPowersOfTwoOfAtLeastTwoAreRefusedBeforeTransforming)
{
	std::vector<float> block = RandomFloats(12 * 8, 3);
	std::vector<float> const before = block;
	// 12 is not a power of two and 1 is below two. The block is left unchanged either way.
	EXPECT_THROW(XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(12, 8), block.data())),
				 XAssertionFailedException);
	EXPECT_THROW(XFFT2D::GetTransformer().DoForwardTransformInPlace(XSpatialReal<2>(MakeVector(1, 8), block.data())),
				 XAssertionFailedException);
	EXPECT_EQ(block, before);
}

TEST(TransformEngine, TransformsTakeNoLockableMemoryAndAreCounted)
{
	std::vector<float> block = RandomFloats(16 * 16, 4);
	XDelegatedMemory::XScopedFactory const counting(CountingFactory);
	// Reset after installing the factory, so only allocations made by the transforms are counted.
	allocations = 0;
	unsigned long const before = XFFT::MFourierTransform::GetTransformCount();
	XSpatialReal<2> const ring(MakeVector(16, 16), block.data());
	XFFT2D::GetTransformer().DoInverseTransformInPlace(XFFT2D::GetTransformer().DoForwardTransformInPlace(ring));
	// The scratch block is the thread's own, made once.
	EXPECT_EQ(allocations, 0);
	// One forward and one inverse count as two transforms.
	EXPECT_EQ(2u, XFFT::MFourierTransform::GetTransformCount() - before);
}

TEST(TransformEngine, InPlaceBufferTransformsShareTheBlock)
{
	XFourierTypeBuffer<XSpatialReal<2>> image(MakeVector(8, 4));
	{
		XFourierTypeBufferLock<XSpatialReal<2>> lock(image);
		std::fill(lock.GetMemory(), lock.GetMemory() + 32, 1.0f);
	}
	// The returned spectrum buffer shares the image's block, so a write through the spectrum lock
	// shows through the image lock.
	XFourierTypeBuffer<XFrequencyHermitian<2>> spectrum = XFFT2D::GetTransformer().DoForwardTransformInPlace(image);
	XFourierTypeBufferLock<XFrequencyHermitian<2>> spectrumLock(spectrum);
	// 32 ones, doubled by the forward pass, give 64 at the origin.
	EXPECT_EQ(spectrumLock.GetFourierType().GetCell(0, 0), std::complex<float>(64.0f, 0.0f));
	spectrumLock.GetFourierType().SetCell(std::complex<float>(-1.0f, 0.0f), 0, 0);
	XFourierTypeBufferLock<XSpatialReal<2>> imageLock(image);
	EXPECT_EQ(imageLock.GetMemory()[0], -1.0f);
}

TEST(TransformEngine, OneDimensionalForwardTransformAndItsUnsupportedSiblings)
{
	std::vector<float> signal{1, 0, 0, 0, 0, 0, 0, 0}, spectrum(8);
	XSpatialReal<1> const source(MakeVector(8), signal.data());
	XFrequencyHermitian<1> const destination(MakeVector(8), spectrum.data());
	XFFT1D::GetTransformer().DoForwardTransform(source, destination);
	// The impulse gives a flat spectrum of 2, which the packed 8-float layout shows as five 2s
	// then three zeros.
	EXPECT_EQ(spectrum, (std::vector<float>{2, 2, 2, 2, 2, 0, 0, 0}));
	// In-place forward and inverse transforms are not available in 1D and assert.
	EXPECT_THROW(XFFT1D::GetTransformer().DoForwardTransformInPlace(source), XAssertionFailedException);
	EXPECT_THROW(XFFT1D::GetTransformer().DoInverseTransform(destination, source), XAssertionFailedException);
}

TEST(FFTSetupHelpers, PackingSplitsEvenAndOddSamples)
{
	std::vector<float> const image{0, 1, 2, 3, 4, 5, 6, 7};
	std::vector<float> packed(8), unpacked(8);
	XFFTSetup const setup;
	setup.PackDataForFFT(image.data(), packed.data(), 4, 2);
	// Rows of a 4 x 2 image are split into even columns of both rows, then odd columns, as in the
	// real image layout. Unpacking 8 floats restores the image.
	EXPECT_EQ(packed, (std::vector<float>{0, 2, 4, 6, 1, 3, 5, 7}));
	setup.UnpackFFTData(packed.data(), unpacked.data(), 8);
	EXPECT_EQ(unpacked, image);
}

TEST(FFTSetupHelpers, CopiedAndZeroedImaginaryPartsLeaveThePurelyRealCells)
{
	std::vector<float> block(32);
	for (int i = 0; i < 32; ++i)
		block[i] = float(i + 1);
	std::vector<float> zeroed = block;
	XFFTSetup const setup;
	// Source and destination are the same block.
	setup.CopyRealToImaginaryParts(block.data(), block.data(), 8, 4);
	setup.CopyZerosToImaginaryParts(zeroed.data(), 8, 4);
	XFrequencyHermitian<2> const copied(MakeVector(8, 4), block.data());
	XFrequencyHermitian<2> const cleared(MakeVector(8, 4), zeroed.data());
	for (int y = -2; y < 2; ++y)
		for (int x = -4; x < 4; ++x)
		{
			std::complex<float> const cell = copied.GetCell(x, y);
			// The cells with x in {0, -4} and y in {0, -2} have no imaginary float, so copying
			// leaves them alone. Floats 0, 4, 16 and 20 keep 1, 5, 17 and 21. The absolute value
			// allows for conjugate cells reading a negated imaginary part.
			bool const purelyReal = (x == 0 || x == -4) && (y == 0 || y == -2);
			EXPECT_EQ(std::abs(cell.imag()), purelyReal ? 0.0f : cell.real()) << x << "," << y;
			EXPECT_EQ(cleared.GetCell(x, y), std::complex<float>(cell.real(), 0.0f)) << x << "," << y;
		}
	EXPECT_EQ(block[0], 1.0f);
	EXPECT_EQ(block[4], 5.0f);
	EXPECT_EQ(block[16], 17.0f);
	EXPECT_EQ(block[20], 21.0f);
}

TEST(TransformEngine, ThreadsSharingTheEngineAndAFreshSetupGetTheSameBits)
{
	std::vector<float> const image = RandomFloats(1024 * 4, 6);
	// Eight copies of one 1024 x 4 image, each transformed on its own thread. All must match bit
	// for bit, and the setup for log2 10 must be cached afterwards.
	std::vector<std::vector<float>> results(8, image);
	std::vector<std::thread> threads;
	for (auto& result : results)
		threads.emplace_back([&result] {
			XSpatialReal<2> const ring(MakeVector(1024, 4), result.data());
			XFFT2D::GetTransformer().DoForwardTransformInPlace(ring);
		});
	for (auto& thread : threads)
		thread.join();
	for (auto const& result : results)
		EXPECT_TRUE(result == results.front());
	EXPECT_TRUE(HasSetupFor(10));
}
