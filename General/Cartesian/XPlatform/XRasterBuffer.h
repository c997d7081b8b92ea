// Raster buffers: owning storage for the samples of a box of cells, in lockable
// memory. XRasterBufferLock hands out the tightly packed view over the locked
// samples (step 1 on the first axis), XLockedRasterBuffer stays locked for its
// whole life. Copies of a raster buffer share its samples.

#pragma once

#include "XBuffer.h"
#include "XRasterFunctions.h"
#include "XRasterSpace.h"

template <int N, class T>
class XRasterBufferLock;

template <int N, class T>
class XRasterBuffer
{
public:
	typedef XMathRectInt<N, int> Bounds;
	typedef XMathVector<N, int> Vector;

	// The empty box at the origin, no samples.
	XRasterBuffer() : _bounds(Bounds::Get0Rect()) {}
	// Bounds [0, extents).
	explicit XRasterBuffer(Vector const& extents) : _bounds(extents), _buffer(GetCount(extents)) {}
	explicit XRasterBuffer(Bounds const& bounds) : _bounds(bounds), _buffer(bounds.GetCount()) {}
	// A new buffer holding a copy of the view's samples.
	explicit XRasterBuffer(XRasterSpace<N, T> const& view) : XRasterBuffer(view.GetBounds()) { CopyFrom(view); }
	virtual ~XRasterBuffer() {}

	Bounds const& GetBounds() const { return _bounds; }
	XBuffer<T>& GetBuffer() { return _buffer; }

	// The product of the extents (checked, 64-bit).
	static std::size_t GetCount(Vector const& extents) { return Bounds(extents).GetCount(); }

private:
	void CopyFrom(XRasterSpace<N, T> const& view);

	Bounds _bounds;
	XBuffer<T> _buffer;
};

template <int N, class T>
class XRasterBufferLock
{
public:
	explicit XRasterBufferLock(XRasterBuffer<N, T>& buffer) : _rasterBuffer(buffer), _lock(buffer.GetBuffer()) {}
	virtual ~XRasterBufferLock() {}

	T* GetMemory() const { return _lock.GetData(); }
	XRasterSpace<N, T> GetSpace() const { return XRasterSpace<N, T>(_rasterBuffer.GetBounds(), GetMemory()); }

private:
	XRasterBuffer<N, T>& _rasterBuffer;
	XBufferLock<T> _lock;
};

template <int N, class T>
void XRasterBuffer<N, T>::CopyFrom(XRasterSpace<N, T> const& view)
{
	XRasterBufferLock<N, T> lock(*this);
	Copy(view, lock.GetSpace());
}

// A raster buffer locked for its whole life; the lock is given up before the
// reference to the samples. Hold it through a shared pointer to pass it on.
template <int N, class T>
class XLockedRasterBuffer : public XRasterBuffer<N, T>, public XRasterBufferLock<N, T>
{
public:
	explicit XLockedRasterBuffer(XMathRectInt<N, int> const& bounds)
		: XRasterBuffer<N, T>(bounds), XRasterBufferLock<N, T>(static_cast<XRasterBuffer<N, T>&>(*this))
	{
	}
	explicit XLockedRasterBuffer(XRasterSpace<N, T> const& view)
		: XRasterBuffer<N, T>(view), XRasterBufferLock<N, T>(static_cast<XRasterBuffer<N, T>&>(*this))
	{
	}
	// Shares the buffer's samples and bounds.
	explicit XLockedRasterBuffer(XRasterBuffer<N, T> buffer)
		: XRasterBuffer<N, T>(buffer), XRasterBufferLock<N, T>(static_cast<XRasterBuffer<N, T>&>(*this))
	{
	}
	XLockedRasterBuffer(XLockedRasterBuffer const&) = delete;
	XLockedRasterBuffer& operator=(XLockedRasterBuffer const&) = delete;
};
