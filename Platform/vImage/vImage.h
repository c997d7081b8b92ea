// Planar float image operations of the platform's image library, for Linux:
// the subset the focus-correction filter's vector-maths wrapper calls. The
// argument orders are the platform's; every call answers an error code, 0 on
// success.
//
// Contract of the neighbourhood operations (convolution and Richardson-Lucy):
// - the kernel (height x width floats, row-major) is centred on each value,
//   cell (kernel_width / 2, kernel_height / 2) over the value, and applied
//   without mirroring: dest(x, y) = sum k(i, j) src(x + i - kw/2, y + j - kh/2);
// - both kernel sizes must be odd, else kvImageInvalidKernelSize;
// - kvImageEdgeExtend: values beyond the image repeat the nearest edge value;
//   kvImageBackgroundColorFill (or no edge flag): they take the background;
// - kvImageDoNotTile is accepted and ignored (nothing here runs in tiles);
// - a region of interest offset is not supported: both must be 0;
// - source and destination must have the same size and must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

typedef unsigned long vImagePixelCount;
typedef long vImage_Error;
typedef std::uint32_t vImage_Flags;
typedef float Pixel_F;

// A view of planar pixels: rowBytes apart, not owned.
struct vImage_Buffer
{
	void* data;
	vImagePixelCount height;
	vImagePixelCount width;
	std::size_t rowBytes;
};

enum : vImage_Flags {
	kvImageNoFlags = 0,
	kvImageBackgroundColorFill = 4,
	kvImageEdgeExtend = 8,
	kvImageDoNotTile = 16
};

enum : vImage_Error {
	kvImageNoError = 0,
	kvImageRoiLargerThanInputBuffer = -21766,
	kvImageInvalidKernelSize = -21767,
	kvImageNullPointerArgument = -21772,
	kvImageBufferSizeMismatch = -21774
};

extern "C"
{
	// Every value of dest becomes scalar.
	vImage_Error vImageOverwriteChannelsWithScalar_PlanarF(Pixel_F scalar, vImage_Buffer const* dest,
														   vImage_Flags flags);

	// dest = src clamped into [minFloat, maxFloat].
	vImage_Error vImageClip_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest, Pixel_F maxFloat,
									Pixel_F minFloat, vImage_Flags flags);

	// dest = src with the kernel applied around each value (see above).
	vImage_Error vImageConvolve_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest, void* tempBuffer,
										vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y,
										float const* kernel, std::uint32_t kernel_height, std::uint32_t kernel_width,
										Pixel_F backgroundColor, vImage_Flags flags);

	// Richardson-Lucy deconvolution of src by the point-spread function kernel,
	// starting from src: u <- u * (k2 (x) (src / (k (x) u))), where k2 is kernel2
	// or, when kernel2 is null, the kernel mirrored through its centre; a
	// quotient whose divisor is 0 counts as 0. iterationCount 0 copies src.
	vImage_Error vImageRichardsonLucyDeConvolve_PlanarF(vImage_Buffer const* src, vImage_Buffer const* dest,
														void* tempBuffer, vImagePixelCount srcOffsetToROI_X,
														vImagePixelCount srcOffsetToROI_Y, float const* kernel,
														float const* kernel2, std::uint32_t kernel_height,
														std::uint32_t kernel_width, std::uint32_t kernel_height2,
														std::uint32_t kernel_width2, Pixel_F backgroundColor,
														std::uint32_t iterationCount, vImage_Flags flags);
}
