#pragma once

#include "XSpaceSupplier.h"

// The host's input image at a pyramid level as a space supplier: every request
// opens an input lock for the view's bounds (mirrored where it leaves the
// image) and converts the samples to floats of full scale 1.0 (8-bit divided
// by 255, 16-bit by 32768). Grey images fill float views from their one
// channel; colour images fill colour vectors from channels 0, 1 and 2 (extra
// channels such as alpha are never read). A lock of the wrong kind of image
// for the sample type fails an assertion.
template <class T>
class XPSSpaceSupplierFromInputImage : public XSpaceSupplier<2, T>
{
public:
	explicit XPSSpaceSupplierFromInputImage(int level) : _level(level) {}

	void CopyInToSpace(XRasterSpace<2, T> space) const override;

	int GetLevel() const { return _level; }

private:
	int _level;
};

extern template class XPSSpaceSupplierFromInputImage<XFloatLuminance>;
extern template class XPSSpaceSupplierFromInputImage<XCFloatVector>;
