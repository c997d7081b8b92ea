// The shrinking units of the noise filter's stages. A unit asked for a view
// fills it with its level's forward-transformed coefficients (from the stage's
// buffer unit, the detail supplier), puts the next coarser stage's denoised
// result into the low band (from the form supplier, absent at the bottom
// stage) and shrinks the three detail bands, 1, 2 and 3 in that order, with
// the shrinkers of the current parameters. Band 0 is never shrunk.
//
// The grey unit pulls the detail first, the colour unit the coarser stage
// first; both orders give the same values, they differ only in how often the
// buffer units refill.

#pragma once

#include "XNoiseFilterParameters.h"
#include "XSpaceSupplier.h"

// Shrinks every cell of a band view, row by row with axis 0 fastest, as the
// shrinker's call operator does, one row at a time.
template <class T, class Shrinker>
void XShrinkBand(XRasterSpace<2, T> const& band, Shrinker const& shrinker)
{
	std::ptrdiff_t const step = band.GetSteps()[0];
	XForEachRasterRow(band.GetBounds(), [&](XMathVector<2, int> const& cell, int e) {
		shrinker.ShrinkRun(band.GetAddressOfCell(cell), step, e);
	});
}

template <class T, class Derived>
class XSpaceSupplierThatShrinks : public XSpaceSupplier<2, T>
{
public:
	typedef boost::shared_ptr<XSpaceSupplier<2, T>> XSupplierPointer;

	XSpaceSupplierThatShrinks(XNoiseFilterParameters const& parameters, int level, XSupplierPointer const& detail,
							  XSupplierPointer const& form)
		: _parameters(parameters), _level(level), _detail(detail), _form(form)
	{
	}

	// Shrinks the detail bands of the view in place.
	void DoShrink(XRasterSpace<2, T> space) const
	{
		for (unsigned int band = 1; band <= 3; ++band)
			XShrinkBand(GetSubSampleBy2(space, 3, band), Derived::GetShrinker(_parameters, _level, band));
	}

protected:
	XNoiseFilterParameters const& _parameters;
	int _level;
	XSupplierPointer _detail;
	XSupplierPointer _form;
};

class XSpaceSupplierThatFloatShrinks : public XSpaceSupplierThatShrinks<XFloatLuminance, XSpaceSupplierThatFloatShrinks>
{
public:
	using XSpaceSupplierThatShrinks::XSpaceSupplierThatShrinks;

	void CopyInToSpace(XRasterSpace<2, XFloatLuminance> space) const override
	{
		_detail->CopyInToSpace(space);
		if (_form)
			_form->CopyInToSpace(GetSubSampleBy2(space, 3, 0));
		DoShrink(space);
	}

	static XNoiseFilterParameters::XFloatShrinker GetShrinker(XNoiseFilterParameters const& p, int level,
															  unsigned int band)
	{
		return p.GetFloatShrinker(level, band);
	}
};

class XSpaceSupplierThatLCShrinks : public XSpaceSupplierThatShrinks<XCFloatVector, XSpaceSupplierThatLCShrinks>
{
public:
	using XSpaceSupplierThatShrinks::XSpaceSupplierThatShrinks;

	void CopyInToSpace(XRasterSpace<2, XCFloatVector> space) const override
	{
		if (_form)
		{
			XRasterBuffer<2, XCFloatVector> form = _form->GetSpace(GetSubSampleBy2AtArity(space.GetBounds(), 3, 0));
			XRasterBufferLock<2, XCFloatVector> lock(form);
			_detail->CopyInToSpace(space);
			Copy(lock.GetSpace(), GetSubSampleBy2(space, 3, 0));
		}
		else
			_detail->CopyInToSpace(space);
		DoShrink(space);
	}

	static XNoiseFilterParameters::XCLShrinker GetShrinker(XNoiseFilterParameters const& p, int level,
														   unsigned int band)
	{
		return p.GetCLShrinker(level, band);
	}
};
