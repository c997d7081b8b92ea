/*
 * Fills float spaces from the host's input image. CopyInToSpace opens an input lock over the
 * space's bounds at the supplier's level and asserts that the image kind suits T. It then hands
 * the 8-bit or 16-bit raster to the CopyIn overload for T. A luminance view takes channel 0. A
 * colour view is seen as three floats per cell and copied either cell by cell or, when both sides
 * interleave three adjacent channels, as flat rows of samples. Only the two instantiations at the
 * end are built.
 */
#include "XPSSpaceSupplierFromInputImage.h"

#include <type_traits>

#include "XColourSpaceConversions.h"
#include "XPSInputImageLock.h"

namespace
{
	template <class S>
	void CopyIn(XRasterSpace<3, S> const& pixels, XRasterSpace<2, XFloatLuminance> const& space)
	{
		// Axis 2 is the channel axis, so this slice is channel 0.
		CopyWithNormalisation(pixels.GetSlice(2, 0), space);
	}

	// Samples of interleaved three-channel cells as one row of 3 x width samples
	// per image row (cell (x, y) channel c is row cell (3x + c, y)).
	template <class T>
	XRasterSpace<2, T> GetInterleavedRows(XRasterSpace<3, T> const& cells)
	{
		XMathRectInt<3, int> const& b = cells.GetBounds();
		// Only x is scaled, by the three samples per cell: cells 10 to 20 become sample columns 30
		// to 60. The row step is kept, and the x step is 1 because the channels sit side by side.
		XMathRectInt<2, int> const rows(MakeVector(3 * b.GetLeft()[0], b.GetLeft()[1]),
										MakeVector(3 * b.GetRight()[0], b.GetRight()[1]));
		return XRasterSpace<2, T>(rows, MakeVector(1, cells.GetSteps()[1]), cells.GetAddressOfOrigin());
	}

	template <class T>
	bool IsInterleaved(XRasterSpace<3, T> const& cells)
	{
		XMathRectInt<3, int> const& b = cells.GetBounds();
		// A pixel step of 3, a channel step of 1 and channels exactly 0 to 3 mean each row is an
		// unbroken run of samples.
		return cells.GetSteps()[0] == 3 && cells.GetSteps()[2] == 1 && b.GetLeft()[2] == 0 && b.GetRight()[2] == 3;
	}

	template <class S>
	void CopyIn(XRasterSpace<3, S> const& pixels, XRasterSpace<2, XCFloatVector> const& space)
	{
		XRasterSpace<3, float> const elements = GetElementView(space);
		// Rows interleaved alike on both sides convert as plain runs of samples.
		if (IsInterleaved(pixels) && IsInterleaved(elements))
			CopyWithNormalisation(GetInterleavedRows(pixels), GetInterleavedRows(elements));
		else
			CopyWithNormalisation(pixels, elements);
	}
}

template <class T>
void XPSSpaceSupplierFromInputImage<T>::CopyInToSpace(XRasterSpace<2, T> space) const
{
	// An empty view returns before any lock, so the host is not asked for pixels.
	if (space.GetBounds().IsEmpty())
		return;
	XPSInputImageLock lock(space.GetBounds(), _level);
	XPSPixelMap const map = lock.GetImagePixelMap();
	if constexpr (std::is_same<T, XCFloatVector>::value)
		XASSERT(map.IsGloriousTechnicolorTM() && map.GetChannelCount() == 3);
	else
		XASSERT(map.IsLuminanceOnly());
	if (map.Is8Bit())
		CopyIn(map.GetRasterSpace8(), space);
	else
		CopyIn(map.GetRasterSpace16(), space);
}

template class XPSSpaceSupplierFromInputImage<XFloatLuminance>;
template class XPSSpaceSupplierFromInputImage<XCFloatVector>;
