// Blurs a tile by its periodic convolution with the normalised point-spread
// function of the OTF: a constant tile stays constant.
#pragma once

#include "XFilterThatUsesAnOTF.h"

class XBlurFilter : public XFilterThatUsesAnOTF
{
public:
	explicit XBlurFilter(XFFT::XFrequencyHermitian<2> const& otf);

	void DoFiltering(XRasterSpace<2, float> tile) override;
};
