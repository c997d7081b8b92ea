#include "XFFTSetup.h"

#include "XSystemInformation.h"

#include <algorithm>
#include <cstddef>

XFFTSetup::XFFTSetup() : _processorKind(XProcessor::CheckProcessor())
{
}

void XFFTSetup::PackDataForFFT(float const* source, float* destination, int W, int H) const
{
	vDSP_Length const pairs = vDSP_Length(W) * vDSP_Length(H) / 2;
	DSPSplitComplex split{destination, destination + pairs};
	ctoz(reinterpret_cast<DSPComplex const*>(source), 2, &split, 1, pairs);
}

void XFFTSetup::UnpackFFTData(float* source, float* destination, unsigned int count) const
{
	DSPSplitComplex split{source, source + count / 2};
	ztoc(&split, 1, reinterpret_cast<DSPComplex*>(destination), 2, count / 2);
}

void XFFTSetup::CopyRealToImaginaryParts(float* source, float* destination, int W, int H) const
{
	std::size_t const half = std::size_t(W) * std::size_t(H) / 2;
	DSPSplitComplex const from{source, source + half};
	DSPSplitComplex to{destination, destination + half};
	CopyRealToImaginaryPartsInDSPSplitComplex(&from, &to, H, W);
}

void XFFTSetup::CopyZerosToImaginaryParts(float* data, int W, int H) const
{
	DSPSplitComplex split{data, data + std::size_t(W) * std::size_t(H) / 2};
	CopyZerosToImaginaryPartsInDSPSplitComplex(&split, H, W);
}

namespace
{
	// Calls f(real slot, imaginary slot) for every cell of a packed half
	// spectrum that has an imaginary slot: the bulk, then the zero and the
	// Nyquist column (rows 2k and 2k + 1, k >= 1, of column 0 in each half).
	template <class Function>
	void ForEachComplexCell(DSPSplitComplex const& split, int H, int W, Function f)
	{
		std::size_t const rowStep = std::size_t(W) / 2;
		for (std::size_t v = 0; v < std::size_t(H); ++v)
			for (std::size_t u = 1; u < rowStep; ++u)
				f(v * rowStep + u, split.realp, split.imagp);
		for (float* column : {split.realp, split.imagp})
			for (std::size_t k = 1; k < std::size_t(H) / 2; ++k)
				f(2 * k * rowStep, column, column + rowStep);
	}
}

// The destination receives the source's real parts and, in every imaginary
// slot, the real part of its own cell.
void CopyRealToImaginaryPartsInDSPSplitComplex(DSPSplitComplex const* source, DSPSplitComplex* destination, int H,
											   int W)
{
	if (source->realp != destination->realp)
	{
		std::size_t const half = std::size_t(W) * std::size_t(H) / 2;
		std::copy(source->realp, source->realp + half, destination->realp);
		std::copy(source->imagp, source->imagp + half, destination->imagp);
	}
	ForEachComplexCell(*destination, H, W, [](std::size_t i, float* re, float* im) { im[i] = re[i]; });
}

void CopyZerosToImaginaryPartsInDSPSplitComplex(DSPSplitComplex* data, int H, int W)
{
	ForEachComplexCell(*data, H, W, [](std::size_t i, float*, float* im) { im[i] = 0.0f; });
}
