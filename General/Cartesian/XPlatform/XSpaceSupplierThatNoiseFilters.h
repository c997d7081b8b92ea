// The noise filter of one pyramid level: a chain of stages from that level down
// to the bottom level (-4), built once and pulled for any rectangle.
//
// A stage is a forward wavelet unit (reading the input, or the sub-sampled low
// band of the stage above), a buffer unit that keeps its coefficients, a
// sub-sample unit that hands the low band to the next coarser stage, a
// shrinking unit and an inverse wavelet unit. The shrinking unit's form
// supplier is the next coarser stage's whole chain; the bottom stage has none,
// so its low band passes through unchanged. Every stage reads the same
// parameters object by reference.

#pragma once

#include <type_traits>

#include "XSpaceSupplierThatShrinks.h"

template <class In, class Out>
class XSpaceSupplierThatNoiseFilters : public XSpaceSupplierThatFilters<2, In, Out>
{
	static_assert(std::is_same<In, Out>::value, "the noise filter keeps its sample type");

public:
	typedef boost::shared_ptr<XSpaceSupplier<2, Out>> XSupplierPointer;
	typedef typename XSpaceSupplier<2, Out>::XRect XRect;

	XSpaceSupplierThatNoiseFilters(XNoiseFilterParameters const& parameters, XSupplierPointer const& input, int level)
		: _outputUnit(MakeFilterChain(parameters, input, level))
	{
	}

	void CopyInToSpace(XRasterSpace<2, Out> space) const override { GetOutputUnit().CopyInToSpace(space); }
	XRasterBuffer<2, Out> GetSpace(XRect const& rect) const override { return GetOutputUnit().GetSpace(rect); }

	XSpaceSupplier<2, Out>& GetOutputUnit() const
	{
		XASSERT(_outputUnit.get() != nullptr);
		return *_outputUnit;
	}

	static XSupplierPointer MakeFWTUnit(XSupplierPointer const& upstream)
	{
		return MakeSharedSupplier(new XSpaceSupplierThatWaveletTransforms<2, Out>(kForwardTransform, 3, upstream));
	}

	static XSupplierPointer MakeIWTUnit(XSupplierPointer const& upstream)
	{
		return MakeSharedSupplier(new XSpaceSupplierThatWaveletTransforms<2, Out>(kInverseTransform, 3, upstream));
	}

	static XSupplierPointer MakeSubSampleUnit(XSupplierPointer const& upstream)
	{
		return MakeSharedSupplier(new XSpaceSupplierThatSubSamples<2, Out>(3, upstream));
	}

	// The level is not used.
	static XSupplierPointer MakeBufferUnit(XSupplierPointer const& upstream, int)
	{
		return MakeSharedSupplier(new XSpaceSupplierThatSimpleBuffers<2, Out>(upstream));
	}

	static XSupplierPointer MakeShrinkerUnitForDetailAndForm(XNoiseFilterParameters const& parameters, int level,
															 XSupplierPointer const& detail,
															 XSupplierPointer const& form)
	{
		if constexpr (std::is_same<Out, XCFloatVector>::value)
			return MakeSharedSupplier(new XSpaceSupplierThatLCShrinks(parameters, level, detail, form));
		else
			return MakeSharedSupplier(new XSpaceSupplierThatFloatShrinks(parameters, level, detail, form));
	}

	// The stages from the level down to the bottom level, over the input.
	static XSupplierPointer MakeFilterChain(XNoiseFilterParameters const& parameters, XSupplierPointer const& input,
											int level)
	{
		XSupplierPointer const forward = MakeFWTUnit(input);
		XSupplierPointer coefficients = MakeBufferUnit(forward, level);
		if (!coefficients)
			coefficients = forward;
		XSupplierPointer const lowBand = MakeSubSampleUnit(coefficients);
		XSupplierPointer coarser;
		if (level > XNoiseFilterParameters::GetBottomLevel())
			coarser = MakeFilterChain(parameters, lowBand, level - 1);
		return MakeIWTUnit(MakeShrinkerUnitForDetailAndForm(parameters, level, coefficients, coarser));
	}

private:
	XSupplierPointer _outputUnit;
};

typedef XSpaceSupplierThatNoiseFilters<XFloatLuminance, XFloatLuminance> XFloatNoiseFilter;
typedef XSpaceSupplierThatNoiseFilters<XCFloatVector, XCFloatVector> XCNoiseFilter;
