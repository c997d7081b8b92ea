// The vector-maths wrapper over the platform's vector libraries.
#include <cmath>
#include <new>
#include <random>

#include "XException.h"
#include "XMathFuncWrapper.h"
#include "vDSP.h"
#include "vForce.h"
#include "vImage.h"

namespace
{
	// Edge extension, no tiling.
	vImage_Flags const kNeighbourhoodFlags = kvImageEdgeExtend | kvImageDoNotTile;
	// Fixed iteration count used by DeconvolutionUnmanaged.
	std::uint32_t const kRichardsonLucyIterations = 20;

	vDSP_Length SampleCount(XWdnBuffer const& a)
	{
		// Each factor is widened before multiplying, so the sample count is computed in
		// vDSP_Length rather than int.
		return static_cast<vDSP_Length>(a.GetWidth()) * static_cast<vDSP_Length>(a.GetHeight()) *
			   static_cast<vDSP_Length>(a.GetNumberOfChannels());
	}

	XWdnBuffer MakeResultLike(XWdnBuffer const& a)
	{
		XWdnBuffer result;
		// The result has the same parameters as a; if allocation fails, this throws
		// std::bad_alloc.
		if (!result.CreateBuffer(a.GetParameters()))
			throw std::bad_alloc();
		return result;
	}

	// One operand, new result.
	template <class Operation>
	XWdnBuffer FrameU(XWdnBuffer const& a, Operation operation)
	{
		XWdnBuffer result = MakeResultLike(a);
		vDSP_Length const n = SampleCount(a);
		XASSERT(a.GetType() == kWdnBufferFloat);
		// Operations see the samples as one flat run of n floats, with every channel interleaved.
		operation(a.GetDataPtr(), result.GetDataPtr(), n);
		return result;
	}

	// Two operands of one description, new result.
	template <class Operation>
	XWdnBuffer FrameB(XWdnBuffer const& a, XWdnBuffer const& b, Operation operation)
	{
		XASSERT(a.GetType() == b.GetType() && a.GetNumberOfChannels() == b.GetNumberOfChannels());
		XASSERT(a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight());
		vDSP_Length const n = SampleCount(a);
		XWdnBuffer result = MakeResultLike(a);
		XASSERT(a.GetType() == kWdnBufferFloat);
		// Operations receive a, then b, then the result.
		operation(a.GetDataPtr(), b.GetDataPtr(), result.GetDataPtr(), n);
		return result;
	}

	// A reduction to one float.
	float FrameR(XWdnBuffer const& a, void (*operation)(float const*, vDSP_Stride, float*, vDSP_Length))
	{
		vDSP_Length const n = SampleCount(a);
		XASSERT(a.GetType() == kWdnBufferFloat);
		float result = 0.0f;
		// Unit stride across all n samples; with n at 0, the result stays 0.
		operation(a.GetDataPtr(), 1, &result, n);
		return result;
	}

	// One single-channel float operand through the image library.
	template <class Operation>
	XWdnBuffer FrameV(XWdnBuffer const& a, Operation operation)
	{
		XWdnBuffer result = MakeResultLike(a);
		// Both image views wrap the buffers' own storage, so the operation writes straight into
		// result.
		vImage_Buffer const source = a.CreateVImageFromBuffer();
		vImage_Buffer const target = result.CreateVImageFromBuffer();
		XASSERT(a.GetNumberOfChannels() == 1 && a.GetType() == kWdnBufferFloat);
		XASSERT(operation(source, target) == kvImageNoError);
		return result;
	}

	// The inside of a block, border (bx, by) left out, copied into the same place
	// of another block of its description.
	void CopyInside(XMathFuncWrapper const& wrapper, XWdnBuffer const& source, XWdnBuffer& target, XSize border)
	{
		// Rows are measured in samples, so border.width counts samples rather than pixels. For
		// example, a 10×8 single-channel block with border (2, 1) gives offset 12 and a 6×6
		// window.
		int const rowSamples = source.GetWidth() * source.GetNumberOfChannels();
		int const offset = border.height * rowSamples + border.width;
		wrapper.CopyBetweenSameChannelUnmanaged(
			source, offset, target, offset,
			XSize{rowSamples - 2 * border.width, source.GetHeight() - 2 * border.height});
	}

	// Uniform integers 0 to 2^31 - 1 from a generator of the caller's own.
	class Uniform31
	{
	public:
		explicit Uniform31(std::uint32_t seed) : _engine(seed) {}
		// Dropping the low bit of each 32-bit draw gives 0..2^31−1. A given seed always yields the
		// same sequence.
		std::uint32_t operator()() { return static_cast<std::uint32_t>(_engine() >> 1); }

	private:
		std::mt19937 _engine;
	};
}

XWdnBuffer XMathFuncWrapper::SqrtUnmanaged(XWdnBuffer const& a) const
{
	return FrameU(a, [](float const* x, float* y, vDSP_Length n) {
		int const count = static_cast<int>(n);
		vvsqrtf(y, x, &count);
	});
}

XWdnBuffer XMathFuncWrapper::LnUnmanaged(XWdnBuffer const& a) const
{
	// Before the logarithm, exact zeros in a are replaced by 0.01 in place, so a itself changes.
	return FrameU(a, [this, &a](float const* x, float* y, vDSP_Length n) {
		Threshold_EQInplaceUnmanaged(a, 0.0f, 0.01f);
		int const count = static_cast<int>(n);
		vvlogf(y, x, &count);
	});
}

XWdnBuffer XMathFuncWrapper::AbsUnmanaged(XWdnBuffer const& a) const
{
	// An 8-bit block is returned as it is; only float blocks reach vDSP_vabs.
	if (a.GetType() == kWdnBuffer8Bit)
		return a;
	return FrameU(a, [](float const* x, float* y, vDSP_Length n) { vDSP_vabs(x, 1, y, 1, n); });
}

float XMathFuncWrapper::MaxUnmanaged(XWdnBuffer const& a) const
{
	return FrameR(a, vDSP_maxv);
}

double XMathFuncWrapper::SumUnmanaged(XWdnBuffer const& a) const
{
	// The float sum is widened to double only after it has been summed.
	return FrameR(a, vDSP_sve);
}

XWdnBuffer XMathFuncWrapper::AddUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const
{
	return FrameB(a, b, [](float const* x, float const* y, float* z, vDSP_Length n) { vadd(x, 1, y, 1, z, 1, n); });
}

XWdnBuffer XMathFuncWrapper::SubUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const
{
	// The platform subtracts its first operand from its second.
	return FrameB(a, b, [](float const* x, float const* y, float* z, vDSP_Length n) { vsub(y, 1, x, 1, z, 1, n); });
}

XWdnBuffer XMathFuncWrapper::MulUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const
{
	return FrameB(a, b, [](float const* x, float const* y, float* z, vDSP_Length n) { vmul(x, 1, y, 1, z, 1, n); });
}

XWdnBuffer XMathFuncWrapper::DivUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const
{
	// Exact zeros in the divisor b are set to 0.01 in place before dividing. vDSP_vdiv takes the
	// divisor first, so the result is a / b.
	return FrameB(a, b, [this, &b](float const* x, float const* y, float* z, vDSP_Length n) {
		Threshold_EQInplaceUnmanaged(b, 0.0f, 0.01f);
		vDSP_vdiv(y, 1, x, 1, z, 1, n);
	});
}

XWdnBuffer XMathFuncWrapper::AddCUnmanaged(XWdnBuffer const& a, float c) const
{
	return FrameU(a, [c](float const* x, float* y, vDSP_Length n) { vDSP_vsadd(x, 1, &c, y, 1, n); });
}

XWdnBuffer XMathFuncWrapper::SubCUnmanaged(XWdnBuffer const& a, float c) const
{
	// Subtracts by adding the negated constant.
	return AddCUnmanaged(a, -c);
}

XWdnBuffer XMathFuncWrapper::MulCUnmanaged(XWdnBuffer const& a, float c) const
{
	return FrameU(a, [c](float const* x, float* y, vDSP_Length n) { vsmul(x, 1, &c, y, 1, n); });
}

XWdnBuffer XMathFuncWrapper::DivCUnmanaged(XWdnBuffer const& a, float c) const
{
	XASSERT(c != 0.0f);
	return FrameU(a, [c](float const* x, float* y, vDSP_Length n) { vDSP_vsdiv(x, 1, &c, y, 1, n); });
}

void XMathFuncWrapper::Threshold_EQInplaceUnmanaged(XWdnBuffer const& block, float a, float v) const
{
	float* const values = block.GetDataPtr();
	vDSP_Length const n = SampleCount(block);
	// Exact equality only: values close to a are left unchanged.
	for (vDSP_Length i = 0; i < n; ++i)
		if (values[i] == a)
			values[i] = v;
}

XWdnBuffer XMathFuncWrapper::ThresholdUnmanaged(XWdnBuffer const& a, float upper, float lower) const
{
	return FrameV(a, [upper, lower](vImage_Buffer const& s, vImage_Buffer const& t) {
		// Clamps every sample into lower..upper.
		return vImageClip_PlanarF(&s, &t, upper, lower, kvImageNoFlags);
	});
}

XWdnBuffer XMathFuncWrapper::BlurUnmanaged(XWdnBuffer const& a, XWdnBuffer const& kernel) const
{
	return FrameV(a, [&kernel](vImage_Buffer const& s, vImage_Buffer const& t) {
		// The image library takes the kernel's height before its width. With edge extension, the
		// background value 0 is never used.
		return vImageConvolve_PlanarF(&s, &t, nullptr, 0, 0, kernel.GetDataPtr(),
									  static_cast<std::uint32_t>(kernel.GetHeight()),
									  static_cast<std::uint32_t>(kernel.GetWidth()), 0.0f, kNeighbourhoodFlags);
	});
}

XWdnBuffer XMathFuncWrapper::DeconvolutionUnmanaged(XWdnBuffer const& a, XWdnBuffer const& kernel) const
{
	// Both kernel sides must be odd.
	XASSERT(kernel.GetWidth() % 2 == 1 && kernel.GetHeight() % 2 == 1);
	XASSERT(a.GetType() == kWdnBufferFloat);
	return FrameV(a, [&kernel](vImage_Buffer const& s, vImage_Buffer const& t) {
		// The kernel is used a single time with no second kernel, for kRichardsonLucyIterations
		// passes.
		return vImageRichardsonLucyDeConvolve_PlanarF(
			&s, &t, nullptr, 0, 0, kernel.GetDataPtr(), nullptr, static_cast<std::uint32_t>(kernel.GetHeight()),
			static_cast<std::uint32_t>(kernel.GetWidth()), 0, 0, 0.0f, kRichardsonLucyIterations, kNeighbourhoodFlags);
	});
}

void XMathFuncWrapper::SetUnmanaged(XWdnBuffer& a, float v) const
{
	XASSERT(a.GetNumberOfChannels() == 1 && a.GetType() == kWdnBufferFloat);
	vImage_Buffer const target = a.CreateVImageFromBuffer();
	XASSERT(vImageOverwriteChannelsWithScalar_PlanarF(v, &target, kvImageNoFlags) == kvImageNoError);
}

void XMathFuncWrapper::SetBorderUnmanaged(XWdnBuffer& a, float v, XSize border) const
{
	// A block filled with v gets a's inside copied over it and then replaces a. The border becomes
	// v and the inside stays as it was.
	XWdnBuffer framed = MakeResultLike(a);
	SetUnmanaged(framed, v);
	XASSERT(a.GetType() == kWdnBufferFloat);
	CopyInside(*this, a, framed, border);
	a = framed;
}

void XMathFuncWrapper::CreateDeconvMaskUnmanaged(XWdnBuffer& a, XSize border) const
{
	// a is filled with 1, and its inside is copied into a new block that then replaces a.
	SetUnmanaged(a, 1.0f);
	XWdnBuffer mask = MakeResultLike(a);
	XASSERT(a.GetType() == kWdnBufferFloat);
	CopyInside(*this, a, mask, border);
	a = mask;
}

void XMathFuncWrapper::CopyBetweenSameChannelUnmanaged(XWdnBuffer const& source, int sourceOffset, XWdnBuffer& target,
													   int targetOffset, XSize window) const
{
	XASSERT(source.GetType() == target.GetType() && source.GetNumberOfChannels() == target.GetNumberOfChannels());
	XASSERT(source.GetType() == kWdnBufferFloat);
	// A window with zero or negative width or height copies nothing.
	if (window.width <= 0 || window.height <= 0)
		return;
	// Copies window.height rows of window.width samples, stepping through each buffer by its own
	// row length in samples.
	vDSP_mmov(source.GetDataPtr() + sourceOffset, target.GetDataPtr() + targetOffset,
			  static_cast<vDSP_Length>(window.width), static_cast<vDSP_Length>(window.height),
			  static_cast<vDSP_Length>(source.GetWidth() * source.GetNumberOfChannels()),
			  static_cast<vDSP_Length>(target.GetWidth() * target.GetNumberOfChannels()));
}

void XMathFuncWrapper::CopyUnmanaged(XWdnBuffer const& source, int sourceOffset, XWdnBuffer& target, int targetOffset,
									 XSize window) const
{
	XASSERT(source.GetNumberOfChannels() == target.GetNumberOfChannels());
	// The window counts samples of a row.
	window.width *= source.GetNumberOfChannels();
	CopyBetweenSameChannelUnmanaged(source, sourceOffset, target, targetOffset, window);
}

void XMathFuncWrapper::TruncateUnmanaged(XWdnBuffer const& source, XWdnBuffer& target) const
{
	XASSERT(source.GetWidth() >= target.GetWidth() && source.GetHeight() >= target.GetHeight());
	int const dx = source.GetWidth() - target.GetWidth();
	int const dy = source.GetHeight() - target.GetHeight();
	// Crops around the centre, rounding the leading margin up. For example, a width of 11 cut to 8
	// skips 2 columns on the left and 1 on the right.
	int const offset = ((dy + 1) / 2 * source.GetWidth() + (dx + 1) / 2) * source.GetNumberOfChannels();
	CopyUnmanaged(source, offset, target, 0, target.GetSize());
}

void XMathFuncWrapper::RandGaussUnmanaged(XWdnBuffer& a, std::uint32_t seed) const
{
	Uniform31 uniform(seed);
	float* const values = a.GetDataPtr();
	vDSP_Length const n = SampleCount(a);
	// Scaling by 2^−31 maps draws into [0, 1), which the loop then stretches to [−1, 1).
	double const scale = 1.0 / 2147483648.0;
	for (vDSP_Length i = 0; i < n; ++i)
	{
		double u, w, s;
		do
		{
			u = 2.0 * uniform() * scale - 1.0;
			w = 2.0 * uniform() * scale - 1.0;
			s = u * u + w * w;
		} while (s >= 1.0 || s == 0.0);
		float const lnS = std::log(static_cast<float>(s));
		// The polar method yields two normal values per accepted point; only the one from u is
		// kept.
		values[i] = static_cast<float>(u * std::sqrt(-2.0 * static_cast<double>(lnS) / s));
	}
}

XMathFuncWrapper const* GetXMathFuncWrapper()
{
	// Built on first call and shared by every later caller.
	static XMathFuncWrapper const funcWrap;
	return &funcWrap;
}
