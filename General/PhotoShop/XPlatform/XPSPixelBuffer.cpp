/*
 * Allocates packed pixel storage sized from the box and mode, with an overflow check, and pairs it
 * with a lock that keeps the memory locked and makes pixel maps over it. The locked buffer
 * inherits both, buffer first, so its storage exists before the lock base locks it.
 */
#include "XPSPixelBuffer.h"

#include "XCheckedSize.h"
#include "XException.h"
#include "XPSPixelMapFunctions.h"

XPSPixelBuffer::XPSPixelBuffer() : _bounds(XMathRectInt<2, int>::Get0Rect()), _mode(kWPModeGrey), _memory(0UL)
{
}

XPSPixelBuffer::XPSPixelBuffer(XMathVector<2, int> const& extents, long mode)
	: XPSPixelBuffer(XMathRectInt<2, int>(extents), mode)
{
}

XPSPixelBuffer::XPSPixelBuffer(XMathRectInt<2, int> const& box, long mode)
	: _bounds(box), _mode(mode), _memory(GetMemoryUsage(box, mode))
{
}

XPSPixelBuffer::XPSPixelBuffer(XPSPixelMap const& map) : XPSPixelBuffer(map, map.GetImageMode())
{
}

XPSPixelBuffer::XPSPixelBuffer(XPSPixelMap const& map, long mode) : XPSPixelBuffer(map.GetBounds(), mode)
{
	// The buffer takes the map's bounds, so the copy lands pixel for pixel.
	CopyIn(map);
}

void XPSPixelBuffer::CopyIn(XPSPixelMap const& map)
{
	XPSPixelBufferLock lock(*this);
	CopyPixelMap(map, lock.GetPixelMap());
}

unsigned long XPSPixelBuffer::GetMemoryUsage(XMathRectInt<2, int> const& box, long mode)
{
	// Example: a 100x50 RGB16 box is 5000 cells times 6 bytes, which is 30000 bytes.
	return GetCheckedProduct(box.GetCount(), static_cast<std::size_t>(XPSPixelMap::GetBytesPerPixelCount(mode)));
}

XPSPixelBufferLock::XPSPixelBufferLock(XPSPixelBuffer& buffer) : _buffer(buffer), _lock(buffer.GetMemory())
{
}

XPSPixelMap XPSPixelBufferLock::GetPixelMap() const
{
	return GetPixelMap(_buffer.GetBounds());
}

XPSPixelMap XPSPixelBufferLock::GetPixelMap(XMathRectInt<2, int> const& box) const
{
	// A smaller box may reuse the block. For example, a 10x10 RGB map of 300 bytes fits a 20x20
	// block of 1200; a larger box fails the assertion.
	XASSERT(XPSPixelBuffer::GetMemoryUsage(box, _buffer.GetImageMode()) <= _buffer.GetMemory().GetSize());
	return XPSPixelMap(box, _buffer.GetImageMode(), _lock.GetMemory());
}

XPSLockedPixelBuffer::XPSLockedPixelBuffer(XPSPixelBuffer& buffer)
	: XPSPixelBuffer(buffer), XPSPixelBufferLock(static_cast<XPSPixelBuffer&>(*this))
{
}

// Bases are built in declaration order, so the buffer base exists before the lock base is handed
// it through the cast.
XPSLockedPixelBuffer::XPSLockedPixelBuffer(XMathRectInt<2, int> const& box, long mode)
	: XPSPixelBuffer(box, mode), XPSPixelBufferLock(static_cast<XPSPixelBuffer&>(*this))
{
}

XPSLockedPixelBuffer::XPSLockedPixelBuffer(XMathVector<2, int> const& extents, long mode)
	: XPSPixelBuffer(extents, mode), XPSPixelBufferLock(static_cast<XPSPixelBuffer&>(*this))
{
}

XPSLockedPixelBuffer::XPSLockedPixelBuffer(XPSPixelMap const& map)
	: XPSPixelBuffer(map), XPSPixelBufferLock(static_cast<XPSPixelBuffer&>(*this))
{
}

XPSLockedPixelBuffer::XPSLockedPixelBuffer(XPSPixelMap const& map, long mode)
	: XPSPixelBuffer(map, mode), XPSPixelBufferLock(static_cast<XPSPixelBuffer&>(*this))
{
}
