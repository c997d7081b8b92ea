// Storage for two-dimensional real images, checked for power-of-two extents.
#pragma once

#include "XFourierTypeBuffer.h"
#include "XSpatialReal.h"

namespace XFFT
{
	template <int N>
	class XSpatialRealBuffer;

	template <>
	class XSpatialRealBuffer<2> : public XFourierTypeBuffer<XSpatialReal<2>>
	{
	public:
		explicit XSpatialRealBuffer(XExtents const& extents) : XFourierTypeBuffer<XSpatialReal<2>>(extents)
		{
			XASSERT(IsPowerOf2(extents));
		}
	};
}
