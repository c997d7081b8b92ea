#include "FFTSetupChecks.h"

#include <new>
#include <stdexcept>

// A setup records the longest transform it covers. The FFTW plans live in
// their own cache (FFTWPlans), so they outlive setups made and destroyed per call.
struct OpaqueFFTSetup
{
	vDSP_Length log2n;
};

namespace
{
	vDSP_Length const largestLog2Length = 24;
}

FFTSetup create_fftsetup(vDSP_Length log2n, FFTRadix radix)
{
	if (radix != kFFTRadix2 || log2n > largestLog2Length)
		return nullptr;
	return new (std::nothrow) OpaqueFFTSetup{log2n};
}

void destroy_fftsetup(FFTSetup setup)
{
	delete setup;
}

namespace AccelerateStandIn
{
	void CheckTransformArguments(FFTSetup setup, vDSP_Length log2Columns, vDSP_Length log2Rows, FFTDirection direction)
	{
		if (!setup)
			throw std::invalid_argument("FFT setup is null");
		if (log2Columns > setup->log2n || log2Rows > setup->log2n)
			throw std::invalid_argument("FFT length exceeds its setup");
		if (direction != kFFTDirection_Forward && direction != kFFTDirection_Inverse)
			throw std::invalid_argument("FFT direction must be +1 or -1");
	}
}
