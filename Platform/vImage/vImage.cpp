/*
 * Implements the planar float image operations declared in vImage.h with plain loops over row
 * pointers. Each entry point first checks its buffers (non-null data, rows wide enough, equal
 * sizes) and returns the first error code it finds. The neighbourhood operations copy the source
 * into a dense Plane, run Apply on that copy and write the result back with Store, so every kernel
 * sum reads only original values. Richardson-Lucy runs two Apply passes per iteration over a
 * running estimate that starts as the source.
 */
#include "vImage.h"

#include <algorithm>
#include <vector>

namespace
{
	float* Row(vImage_Buffer const& b, vImagePixelCount y)
	{
		// rowBytes may exceed width floats, so the start of a row is found by byte offset before
		// the pointer is treated as floats.
		return reinterpret_cast<float*>(static_cast<unsigned char*>(b.data) + y * b.rowBytes);
	}

	bool IsValid(vImage_Buffer const* b)
	{
		// A buffer with non-null data and zero width or height passes this check, and the loops
		// over it then do nothing.
		return b != nullptr && b->data != nullptr && b->rowBytes >= b->width * sizeof(float);
	}

	vImage_Error CheckPair(vImage_Buffer const* src, vImage_Buffer const* dest)
	{
		// Validity is checked before size, so a null buffer reports kvImageNullPointerArgument
		// even when the sizes also differ.
		if (!IsValid(src) || !IsValid(dest))
			return kvImageNullPointerArgument;
		if (src->width != dest->width || src->height != dest->height)
			return kvImageBufferSizeMismatch;
		return kvImageNoError;
	}

	vImage_Error CheckNeighbourhood(vImage_Buffer const* src, vImage_Buffer const* dest, vImagePixelCount roiX,
									vImagePixelCount roiY, float const* kernel, std::uint32_t kh, std::uint32_t kw)
	{
		if (vImage_Error const e = CheckPair(src, dest))
			return e;
		if (kernel == nullptr)
			return kvImageNullPointerArgument;
		if (roiX != 0 || roiY != 0)
			return kvImageRoiLargerThanInputBuffer;
		// An odd size gives a single centre cell at index kh / 2, kw / 2; for example, kw = 3
		// centres on index 1.
		if (kh % 2 == 0 || kw % 2 == 0)
			return kvImageInvalidKernelSize;
		return kvImageNoError;
	}

	// A dense width x height float image.
	struct Plane
	{
		long width, height;
		std::vector<float> values;
	};

	Plane Load(vImage_Buffer const& b)
	{
		Plane p{static_cast<long>(b.width), static_cast<long>(b.height), {}};
		p.values.resize(static_cast<std::size_t>(p.width * p.height));
		for (long y = 0; y < p.height; ++y)
			std::copy_n(Row(b, static_cast<vImagePixelCount>(y)), p.width, p.values.begin() + y * p.width);
		return p;
	}

	void Store(Plane const& p, vImage_Buffer const& b)
	{
		for (long y = 0; y < p.height; ++y)
			std::copy_n(p.values.begin() + y * p.width, p.width, Row(b, static_cast<vImagePixelCount>(y)));
	}

	// The kernel applied around every value of the plane.
	Plane Apply(Plane const& src, float const* kernel, long kh, long kw, float background, bool edgeExtend)
	{
		Plane out{src.width, src.height, std::vector<float>(src.values.size())};
		for (long y = 0; y < src.height; ++y)
			for (long x = 0; x < src.width; ++x)
			{
				float sum = 0.0f;
				for (long j = 0; j < kh; ++j)
				{
					// For kh = 3 and y = 0, j = 0 gives sy = -1. That row is flagged as outside
					// and clamped to row 0.
					long sy = y + j - kh / 2;
					bool outside = sy < 0 || sy >= src.height;
					sy = std::clamp(sy, 0L, src.height - 1);
					for (long i = 0; i < kw; ++i)
					{
						long sx = x + i - kw / 2;
						// The outside flag is taken before clamping. The clamped index is read
						// only with edge extend; otherwise the background is used.
						bool const out = outside || sx < 0 || sx >= src.width;
						sx = std::clamp(sx, 0L, src.width - 1);
						float const v = out && !edgeExtend ? background : src.values[sy * src.width + sx];
						sum += kernel[j * kw + i] * v;
					}
				}
				out.values[y * src.width + x] = sum;
			}
		return out;
	}
}

extern "C"
{
	vImage_Error vImageOverwriteChannelsWithScalar_PlanarF(Pixel_F scalar, vImage_Buffer const* dest, vImage_Flags)
	{
		if (!IsValid(dest))
			return kvImageNullPointerArgument;
		for (vImagePixelCount y = 0; y < dest->height; ++y)
			std::fill_n(Row(*dest, y), dest->width, scalar);
		return kvImageNoError;
	}

	vImage_Error vImageClip_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest, Pixel_F maxFloat,
									Pixel_F minFloat, vImage_Flags)
	{
		if (vImage_Error const e = CheckPair(src, dest))
			return e;
		for (vImagePixelCount y = 0; y < src->height; ++y)
		{
			float const* s = Row(*src, y);
			float* d = Row(*dest, y);
			for (vImagePixelCount x = 0; x < src->width; ++x)
				d[x] = std::min(std::max(s[x], minFloat), maxFloat);
		}
		return kvImageNoError;
	}

	vImage_Error vImageConvolve_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest, void*,
										vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y,
										float const* kernel, std::uint32_t kernel_height, std::uint32_t kernel_width,
										Pixel_F backgroundColor, vImage_Flags flags)
	{
		if (vImage_Error const e =
				CheckNeighbourhood(src, dest, srcOffsetToROI_X, srcOffsetToROI_Y, kernel, kernel_height, kernel_width))
			return e;
		// Apply writes into its own plane, so dest receives the sums only after every value has
		// been computed.
		Store(Apply(Load(*src), kernel, kernel_height, kernel_width, backgroundColor, (flags & kvImageEdgeExtend) != 0),
			  *dest);
		return kvImageNoError;
	}

	vImage_Error vImageRichardsonLucyDeConvolve_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest, void*,
														vImagePixelCount srcOffsetToROI_X,
														vImagePixelCount srcOffsetToROI_Y, float const* kernel,
														float const* kernel2, std::uint32_t kernel_height,
														std::uint32_t kernel_width, std::uint32_t kernel_height2,
														std::uint32_t kernel_width2, Pixel_F backgroundColor,
														std::uint32_t iterationCount, vImage_Flags flags)
	{
		if (vImage_Error const e =
				CheckNeighbourhood(src, dest, srcOffsetToROI_X, srcOffsetToROI_Y, kernel, kernel_height, kernel_width))
			return e;
		long const kh = kernel_height, kw = kernel_width;
		std::vector<float> mirrored;
		long kh2 = kh, kw2 = kw;
		if (kernel2 == nullptr)
		{
			// Reversing the row-major array flips both axes: cell (j, i) moves to (kh-1-j,
			// kw-1-i). The sizes of the main kernel then also serve kernel2.
			mirrored.assign(kernel, kernel + kh * kw);
			std::reverse(mirrored.begin(), mirrored.end());
			kernel2 = mirrored.data();
		}
		else
		{
			if (kernel_height2 % 2 == 0 || kernel_width2 % 2 == 0)
				return kvImageInvalidKernelSize;
			kh2 = kernel_height2;
			kw2 = kernel_width2;
		}
		bool const edge = (flags & kvImageEdgeExtend) != 0;
		Plane const observed = Load(*src);
		// The estimate starts as the observed image, so an iterationCount of 0 stores the source
		// unchanged.
		Plane estimate = observed;
		for (std::uint32_t k = 0; k < iterationCount; ++k)
		{
			Plane ratio = Apply(estimate, kernel, kh, kw, backgroundColor, edge);
			for (std::size_t i = 0; i < ratio.values.size(); ++i)
				ratio.values[i] = ratio.values[i] != 0.0f ? observed.values[i] / ratio.values[i] : 0.0f;
			Plane const correction = Apply(ratio, kernel2, kh2, kw2, backgroundColor, edge);
			for (std::size_t i = 0; i < estimate.values.size(); ++i)
				estimate.values[i] *= correction.values[i];
		}
		Store(estimate, *dest);
		return kvImageNoError;
	}
}
