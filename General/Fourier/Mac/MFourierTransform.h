// The one transform engine, over the platform's split-complex FFTs. Setups are
// cached per log2 length for the life of the process; each thread keeps one
// scratch block for its transforms.
#pragma once

#include "XFourierTransform.h"
#include "XMultiThreadedMutexedObject.h"

#include <map>
#include <vector>

namespace XFFT
{
	class MFourierTransform : public XFourierTransform<1>, public XFourierTransform<2>
	{
	public:
		MFourierTransform();
		~MFourierTransform() override;

		using XFourierTransform<1>::DoForwardTransform;
		using XFourierTransform<2>::DoForwardTransform;
		using XFourierTransform<1>::DoForwardTransformInPlace;
		using XFourierTransform<2>::DoForwardTransformInPlace;
		using XFourierTransform<1>::DoInverseTransform;
		using XFourierTransform<2>::DoInverseTransform;
		using XFourierTransform<1>::DoInverseTransformInPlace;
		using XFourierTransform<2>::DoInverseTransformInPlace;
		using XFourierTransform<1>::GetForwardScaling;
		using XFourierTransform<2>::GetForwardScaling;
		using XFourierTransform<1>::GetInverseScaling;
		using XFourierTransform<2>::GetInverseScaling;
		using XFourierTransform<1>::GetForwardScalingForComplex;
		using XFourierTransform<2>::GetForwardScalingForComplex;
		using XFourierTransform<1>::GetInverseScalingForComplex;
		using XFourierTransform<2>::GetInverseScalingForComplex;
		using XFourierTransform<2>::GetTotalScaling;

		// Two dimensions.
		void DoForwardTransform(XSpatialReal<2> const& source,
								XFrequencyHermitian<2> const& destination) const override;
		XFrequencyHermitian<2> DoForwardTransformInPlace(XSpatialReal<2> const& ring) const override;
		void DoForwardTransform(XSpatialComplex<2> const& source, XFrequencyFull<2> const& destination) const override;
		XFrequencyFull<2> DoForwardTransformInPlace(XSpatialComplex<2> const& ring) const override;
		void DoInverseTransform(XFrequencyHermitian<2> const& source,
								XSpatialReal<2> const& destination) const override;
		XSpatialReal<2> DoInverseTransformInPlace(XFrequencyHermitian<2> const& ring) const override;
		void DoInverseTransform(XFrequencyFull<2> const& source, XSpatialComplex<2> const& destination) const override;
		XSpatialComplex<2> DoInverseTransformInPlace(XFrequencyFull<2> const& ring) const override;
		float GetForwardScaling(XMathVector<2, int> const& extents) const override;
		float GetInverseScaling(XMathVector<2, int> const& extents) const override;
		float GetForwardScalingForComplex(XMathVector<2, int> const& extents) const override;

		// One dimension: only the forward real transform out of place; the
		// other operations fail an assertion.
		void DoForwardTransform(XSpatialReal<1> const& source,
								XFrequencyHermitian<1> const& destination) const override;
		XFrequencyHermitian<1> DoForwardTransformInPlace(XSpatialReal<1> const& ring) const override;
		void DoForwardTransform(XSpatialComplex<1> const& source, XFrequencyFull<1> const& destination) const override;
		XFrequencyFull<1> DoForwardTransformInPlace(XSpatialComplex<1> const& ring) const override;
		void DoInverseTransform(XFrequencyHermitian<1> const& source,
								XSpatialReal<1> const& destination) const override;
		XSpatialReal<1> DoInverseTransformInPlace(XFrequencyHermitian<1> const& ring) const override;
		void DoInverseTransform(XFrequencyFull<1> const& source, XSpatialComplex<1> const& destination) const override;
		XSpatialComplex<1> DoInverseTransformInPlace(XFrequencyFull<1> const& ring) const override;
		float GetForwardScaling(XMathVector<1, int> const& extents) const override;
		float GetInverseScaling(XMathVector<1, int> const& extents) const override;
		float GetForwardScalingForComplex(XMathVector<1, int> const& extents) const override;

		// The cached setup for transforms up to 2^log2Length long, made on first
		// use; a setup that cannot be made is a memory failure and is not cached.
		OpaqueFFTSetup* GetSetup(unsigned long log2Length) const;

		// Transforms run by the process so far, of every kind (for measurements).
		static unsigned long GetTransformCount();

		// The log2 lengths with a cached setup, ascending.
		std::vector<unsigned long> GetCachedSetupLengths() const;

	private:
		typedef XMutexedObject<std::map<unsigned long, OpaqueFFTSetup*>> XSetupCache;

		mutable XSetupCache _setups;
	};

	MFourierTransform& GetTransformer();
}

namespace XFFT2D
{
	XFFT::XFourierTransform<2>& GetTransformer();
}

namespace XFFT1D
{
	XFFT::XFourierTransform<1>& GetTransformer();
}
