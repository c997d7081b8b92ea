// Digital signal processing subset of the platform's vector library, for Linux.
// Types, FFT setups, split-complex FFTs, split/interleaved conversions and the
// element-wise vector operations the filters call, with the platform's argument
// orders and scaling.
#pragma once

#include <cstddef>

typedef long vDSP_Stride;
typedef unsigned long vDSP_Length;
typedef int FFTDirection;
typedef int FFTRadix;

enum { kFFTDirection_Forward = +1, kFFTDirection_Inverse = -1 };

enum { kFFTRadix2 = 0 };

// A complex number stored as an interleaved pair.
struct DSPComplex
{
	float real;
	float imag;
};

// Complex numbers stored as two separate arrays of real and imaginary parts.
struct DSPSplitComplex
{
	float* realp;
	float* imagp;
};

// An FFT setup covers every transform whose lengths are at most 2^log2n.
struct OpaqueFFTSetup;
typedef OpaqueFFTSetup* FFTSetup;

extern "C"
{
	// Answers null when the setup cannot be made (unsupported radix, length too
	// large, or no memory); nothing is kept in that case.
	FFTSetup create_fftsetup(vDSP_Length log2n, FFTRadix radix);
	// Null is accepted and ignored.
	void destroy_fftsetup(FFTSetup setup);

	// Real 2-D transforms. The real image of 2^log2nInCol columns and 2^log2nInRow
	// rows is held in split form: realp[k] holds column 2k and imagp[k] column 2k+1
	// of each row, rows of 2^(log2nInCol-1) elements. The forward transform
	// (e^(-2pi i (ux/W + vy/H))) yields twice the plain DFT, packed as a half
	// spectrum: bulk columns 1..W/2-1 in place; column 0 of realp holds the
	// zero-frequency column and column 0 of imagp the Nyquist column, each as
	// rows (v=0, v=H/2, re v=1, im v=1, re v=2, ...). The inverse is unnormalised.
	// Strides count elements; a row stride of 0 means rows follow each other.
	// The temporary buffers of the *t forms are accepted and not needed.
	void fft2d_zrip(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
					vDSP_Length log2nInCol, vDSP_Length log2nInRow, FFTDirection direction);
	void fft2d_zript(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
					 DSPSplitComplex const* bufferTemp, vDSP_Length log2nInCol, vDSP_Length log2nInRow,
					 FFTDirection direction);
	void fft2d_zropt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStrideInRow,
					 vDSP_Stride signalStrideInCol, DSPSplitComplex const* result, vDSP_Stride resultStrideInRow,
					 vDSP_Stride resultStrideInCol, DSPSplitComplex const* bufferTemp, vDSP_Length log2nInCol,
					 vDSP_Length log2nInRow, FFTDirection direction);

	// Complex 2-D transforms on planar data (element (x, y) at x*stride + y*rowStride).
	// Forward uses e^(-2pi i (ux/W + vy/H)) and is the plain DFT; the inverse is unnormalised.
	void fft2d_zipt(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
					DSPSplitComplex const* bufferTemp, vDSP_Length log2nInCol, vDSP_Length log2nInRow,
					FFTDirection direction);
	void fft2d_zopt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStrideInRow,
					vDSP_Stride signalStrideInCol, DSPSplitComplex const* result, vDSP_Stride resultStrideInRow,
					vDSP_Stride resultStrideInCol, DSPSplitComplex const* bufferTemp, vDSP_Length log2nInCol,
					vDSP_Length log2nInRow, FFTDirection direction);

	// Real 1-D transform, out of place: realp[0] holds P(0), imagp[0] P(n/2) and
	// (realp[k], imagp[k]) P(k) for 0 < k < n/2, with P twice the plain DFT.
	void fft_zropt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStride,
				   DSPSplitComplex const* result, vDSP_Stride resultStride, DSPSplitComplex const* bufferTemp,
				   vDSP_Length log2n, FFTDirection direction);

	// Interleaved pairs to split form and back. The stride of the interleaved side
	// counts floats (2 means consecutive pairs); the split side's counts elements.
	void ctoz(DSPComplex const* interleaved, vDSP_Stride interleavedStride, DSPSplitComplex const* split,
			  vDSP_Stride splitStride, vDSP_Length count);
	void ztoc(DSPSplitComplex const* split, vDSP_Stride splitStride, DSPComplex* interleaved,
			  vDSP_Stride interleavedStride, vDSP_Length count);

	// Element-wise operations; strides count elements, in-place use is allowed.
	void vadd(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
			  vDSP_Length N); // C = A + B
	void vsub(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
			  vDSP_Length N); // C = B - A
	void vmul(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
			  vDSP_Length N); // C = A * B
	void vsq(float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N); // C = A * A
	void vsmul(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC,
			   vDSP_Length N); // C = A * *B
	void vDSP_vsadd(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC,
					vDSP_Length N); // C = A + *B
	void vDSP_vdiv(float const* B, vDSP_Stride IB, float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
				   vDSP_Length N); // C = A / B (divisor first)
	void vDSP_vsdiv(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC,
					vDSP_Length N); // C = A / *B
	void vDSP_vabs(float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N); // C = |A|
	void vDSP_maxv(float const* A, vDSP_Stride IA, float* C, vDSP_Length N); // *C = max, -inf when N = 0
	void vDSP_sve(float const* A, vDSP_Stride IA, float* C, vDSP_Length N); // *C = sum in order, in float
	// Copies N rows of M floats; rows are TA floats apart in A and TC floats apart in C.
	void vDSP_mmov(float const* A, float* C, vDSP_Length M, vDSP_Length N, vDSP_Length TA, vDSP_Length TC);
	// C = A * B, or conj(A) * B when conjugate is -1.
	void zvmul(DSPSplitComplex const* A, vDSP_Stride IA, DSPSplitComplex const* B, vDSP_Stride IB,
			   DSPSplitComplex const* C, vDSP_Stride IC, vDSP_Length N, int conjugate);
}
