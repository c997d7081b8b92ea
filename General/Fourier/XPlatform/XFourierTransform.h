// The transform interface, one for one and one for two dimensions. Transforms
// are unnormalised; callers fold the scaling answers into their data.
// (S real image, C complex image, H packed half spectrum, F full spectrum.)
#pragma once

#include "XFourierTypeBuffer.h"
#include "XFrequencyFull.h"
#include "XFrequencyHermetian.h"
#include "XSpatialReal.h"

namespace XFFT
{
	template <int N>
	class XFourierTransform
	{
	public:
		typedef XSpatialReal<N> S;
		typedef XSpatialComplex<N> C;
		typedef XFrequencyHermitian<N> H;
		typedef XFrequencyFull<N> F;
		typedef XMathVector<N, int> XExtents;

		virtual ~XFourierTransform() {}

		virtual void DoForwardTransform(S const& source, H const& destination) const = 0;
		virtual H DoForwardTransformInPlace(S const& ring) const = 0;
		virtual void DoForwardTransform(C const& source, F const& destination) const = 0;
		virtual F DoForwardTransformInPlace(C const& ring) const = 0;
		virtual void DoForwardTransform(XFourierTypeBuffer<S>& source, XFourierTypeBuffer<H>& destination) const
		{
			WithLockedRings(source, destination, [this](S const& from, H const& to) { DoForwardTransform(from, to); });
		}
		// The result shares the argument's block.
		virtual XFourierTypeBuffer<H> DoForwardTransformInPlace(XFourierTypeBuffer<S>& buffer) const
		{
			return InPlaceOnBuffer<H>(buffer, [this](S const& ring) { DoForwardTransformInPlace(ring); });
		}

		virtual void DoInverseTransform(H const& source, S const& destination) const = 0;
		virtual S DoInverseTransformInPlace(H const& ring) const = 0;
		virtual void DoInverseTransform(F const& source, C const& destination) const = 0;
		virtual C DoInverseTransformInPlace(F const& ring) const = 0;
		virtual void DoInverseTransform(XFourierTypeBuffer<H>& source, XFourierTypeBuffer<S>& destination) const
		{
			WithLockedRings(source, destination, [this](H const& from, S const& to) { DoInverseTransform(from, to); });
		}
		// The result shares the argument's block.
		virtual XFourierTypeBuffer<S> DoInverseTransformInPlace(XFourierTypeBuffer<H>& buffer) const
		{
			return InPlaceOnBuffer<S>(buffer, [this](H const& ring) { DoInverseTransformInPlace(ring); });
		}

		virtual float GetForwardScaling(XExtents const& extents) const = 0;
		virtual float GetInverseScaling(XExtents const& extents) const = 0;
		virtual float GetForwardScalingForComplex(XExtents const& extents) const { return GetForwardScaling(extents); }
		virtual float GetInverseScalingForComplex(XExtents const& extents) const { return GetInverseScaling(extents); }

		// Forward times inverse scaling, in single precision.
		float GetTotalScaling(XExtents const& extents) const
		{
			return GetForwardScaling(extents) * GetInverseScaling(extents);
		}

	private:
		// Locks the source, then the destination, and runs the operation on
		// their rings; the locks end in reverse order.
		template <class From, class To, class Operation>
		static void WithLockedRings(XFourierTypeBuffer<From>& source, XFourierTypeBuffer<To>& destination,
									Operation operation)
		{
			XFourierTypeBufferLock<From> sourceLock(source);
			XFourierTypeBufferLock<To> destinationLock(destination);
			operation(sourceLock.GetFourierType(), destinationLock.GetFourierType());
		}

		// Runs the in-place operation on the buffer's ring and answers a buffer
		// of the other ring type over the same block.
		template <class To, class From, class Operation>
		static XFourierTypeBuffer<To> InPlaceOnBuffer(XFourierTypeBuffer<From>& buffer, Operation operation)
		{
			XFourierTypeBufferLock<From> lock(buffer);
			operation(lock.GetFourierType());
			XBuffer<float> shared = buffer.GetSharedCopyOfBuffer();
			return XFourierTypeBuffer<To>(buffer.GetExtents(), shared);
		}
	};
}
