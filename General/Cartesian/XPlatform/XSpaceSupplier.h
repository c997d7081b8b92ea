// Space suppliers: objects that fill a raster of samples for any box of cells
// they are asked for, pulling what they need from the supplier upstream.
//
// Pull protocol. GetSpace (R) answers a buffer whose bounds contain R and whose
// cells inside R hold the supplier's values; CopyInToSpace (V) fills every cell
// of V's bounds. Nothing is computed ahead of a request. Stages copy between
// rasters with Copy, which works on the intersection of the bounds.
//
// Suppliers are always owned by shared pointers made from their concrete type
// (MakeSharedSupplier), so the concrete destructor runs although the base has
// no virtual one. They are not guarded: a chain is used from one thread.

#pragma once

#include <boost/shared_ptr.hpp>

#include "XException.h"
#include "XRasterBuffer.h"
#include "XWaveletTransform.h"

typedef float XFloatLuminance;
typedef XMathVector<3, float> XCFloatVector;

template <int N, class T>
class XSpaceSupplier
{
public:
	typedef XMathRectInt<N, int> XRect;

	// Fills every cell of the view's bounds.
	virtual void CopyInToSpace(XRasterSpace<N, T> space) const = 0;

	// A fresh buffer of exactly the request, filled by CopyInToSpace.
	virtual XRasterBuffer<N, T> GetSpace(XRect const& rect) const
	{
		XLockedRasterBuffer<N, T> buffer(rect);
		CopyInToSpace(buffer.GetSpace());
		return buffer;
	}

protected:
	XSpaceSupplier() = default;
	XSpaceSupplier(XSpaceSupplier const&) = default;
	XSpaceSupplier& operator=(XSpaceSupplier const&) = default;
	// Not virtual: owners hold the concrete type's deleter.
	~XSpaceSupplier() = default;
};

typedef XSpaceSupplier<2, XFloatLuminance> XFloatSupplier;
typedef XSpaceSupplier<2, XCFloatVector> XCSupplier;

template <class Supplier>
boost::shared_ptr<Supplier> MakeSharedSupplier(Supplier* supplier)
{
	return boost::shared_ptr<Supplier>(supplier);
}

// Fills a view from the supplier's GetSpace of the view's bounds.
template <int N, class T>
void XCopyInToSpaceFromGetSpace(XSpaceSupplier<N, T> const& supplier, XRasterSpace<N, T> const& space)
{
	XRasterBuffer<N, T> buffer = supplier.GetSpace(space.GetBounds());
	XRasterBufferLock<N, T> lock(buffer);
	Copy(lock.GetSpace(), space);
}

// A supplier with one upstream supplier of the input type.
template <int N, class In, class Out>
class XSpaceSupplierThatFilters : public XSpaceSupplier<N, Out>
{
public:
	typedef boost::shared_ptr<XSpaceSupplier<N, In>> XUpstream;

	explicit XSpaceSupplierThatFilters(XUpstream const& supplier = XUpstream()) : _supplier(supplier) {}

	bool HasSupplier() const { return _supplier.get() != nullptr; }
	XSpaceSupplier<N, In>& GetSupplier() const
	{
		XASSERT(HasSupplier());
		return *_supplier;
	}

private:
	XUpstream _supplier;
};

// Transforms the upstream's cells in place: GetSpace (R) asks the upstream for
// the transform's read bounds of R and answers that buffer, transformed, whose
// cells inside R hold finished values.
template <int N, class T>
class XSpaceSupplierThatWaveletTransforms : public XSpaceSupplierThatFilters<N, T, T>
{
public:
	typedef typename XSpaceSupplier<N, T>::XRect XRect;

	XSpaceSupplierThatWaveletTransforms(XTransformDirection direction, unsigned int axes,
										boost::shared_ptr<XSpaceSupplier<N, T>> const& supplier)
		: XSpaceSupplierThatFilters<N, T, T>(supplier), _direction(direction), _axes(axes)
	{
	}

	void CopyInToSpace(XRasterSpace<N, T> space) const override { XCopyInToSpaceFromGetSpace(*this, space); }

	XRasterBuffer<N, T> GetSpace(XRect const& rect) const override
	{
		XWaveletTransform<N, T> const transform;
		XRasterBuffer<N, T> buffer = this->GetSupplier().GetSpace(transform.GetReadBounds(rect, _direction, _axes));
		XRasterBufferLock<N, T> lock(buffer);
		transform.DoTransform(lock.GetSpace(), rect, _direction, true, _axes);
		return buffer;
	}

private:
	XTransformDirection _direction;
	unsigned int _axes;
};

// Keeps the last buffer it was handed and serves later requests from it. The
// upstream may hand back a buffer larger than the request whose margin holds
// unfinished values, so a request is served from the kept buffer only when it
// lies inside the rectangle that filled it; otherwise the unit refills. A
// refill that fails keeps the previous buffer.
template <int N, class T>
class XSpaceSupplierThatSimpleBuffers : public XSpaceSupplierThatFilters<N, T, T>
{
public:
	typedef typename XSpaceSupplier<N, T>::XRect XRect;

	explicit XSpaceSupplierThatSimpleBuffers(boost::shared_ptr<XSpaceSupplier<N, T>> const& supplier)
		: XSpaceSupplierThatFilters<N, T, T>(supplier), _filled(XRect::Get0Rect()), _hasBuffer(false)
	{
	}

	void CopyInToSpace(XRasterSpace<N, T> space) const override { XCopyInToSpaceFromGetSpace(*this, space); }

	XRasterBuffer<N, T> GetSpace(XRect const& rect) const override
	{
		if (!(_hasBuffer && _filled.Contains(rect)))
		{
			XRasterBuffer<N, T> buffer = this->GetSupplier().GetSpace(rect);
			_buffer = buffer;
			_filled = rect;
			_hasBuffer = true;
		}
		return _buffer;
	}

	// The kept buffer's bounds and the rectangle whose values it holds.
	XRect const& GetBufferBounds() const { return _buffer.GetBounds(); }
	XRect const& GetFilledRect() const { return _filled; }

private:
	mutable XRasterBuffer<N, T> _buffer;
	mutable XRect _filled;
	mutable bool _hasBuffer;
};

// Every second cell on the masked axes, from the even phase: cell i of a view
// it fills is cell 2i of the upstream.
template <int N, class T>
class XSpaceSupplierThatSubSamples : public XSpaceSupplierThatFilters<N, T, T>
{
public:
	XSpaceSupplierThatSubSamples(unsigned int axes, boost::shared_ptr<XSpaceSupplier<N, T>> const& supplier)
		: XSpaceSupplierThatFilters<N, T, T>(supplier), _axes(axes)
	{
	}

	void CopyInToSpace(XRasterSpace<N, T> space) const override
	{
		XRasterBuffer<N, T> buffer = this->GetSupplier().GetSpace(GetUpSampleBy2(space.GetBounds(), _axes, 0));
		XRasterBufferLock<N, T> lock(buffer);
		Copy(GetSubSampleBy2(lock.GetSpace(), _axes, 0), space);
	}

private:
	unsigned int _axes;
};
