// Argument checks shared by the FFT entry points.
#pragma once

#include "vDSP.h"

namespace AccelerateStandIn
{
	// Throws std::invalid_argument unless the setup exists, covers both lengths
	// and the direction is forward or inverse.
	void CheckTransformArguments(FFTSetup setup, vDSP_Length log2Columns, vDSP_Length log2Rows, FFTDirection direction);
}
