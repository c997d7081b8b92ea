#include "XPSSpaceSupplierFromInputImage.h"

#include <type_traits>

#include "XPSInputImageLock.h"

namespace
{
	// The colour vectors of a view as a three-axis float view: the same cells,
	// a third axis for the vector's elements.
	XRasterSpace<3, float> GetElementView(XRasterSpace<2, XCFloatVector> const& space)
	{
		XMathRectInt<2, int> const& b = space.GetBounds();
		XMathRectInt<3, int> const bounds(MakeVector(b.GetLeft()[0], b.GetLeft()[1], 0),
										  MakeVector(b.GetRight()[0], b.GetRight()[1], 3));
		XMathVector<3, int> const steps = MakeVector(space.GetSteps()[0] * 3, space.GetSteps()[1] * 3, 1);
		return XRasterSpace<3, float>(bounds, steps, reinterpret_cast<float*>(space.GetAddressOfOrigin()));
	}

	template <class S>
	void CopyIn(XRasterSpace<3, S> const& pixels, XRasterSpace<2, XFloatLuminance> const& space)
	{
		CopyWithNormalisation(pixels.GetSlice(2, 0), space);
	}

	template <class S>
	void CopyIn(XRasterSpace<3, S> const& pixels, XRasterSpace<2, XCFloatVector> const& space)
	{
		CopyWithNormalisation(pixels, GetElementView(space));
	}
}

template <class T>
void XPSSpaceSupplierFromInputImage<T>::CopyInToSpace(XRasterSpace<2, T> space) const
{
	if (space.GetBounds().IsEmpty())
		return;
	XPSInputImageLock lock(space.GetBounds(), mLevel);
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
