#pragma once

#include <boost/noncopyable.hpp>

#include "XLockableMemory.h"
#include "XPSPixelMap.h"

// Pixel storage of its own in host memory for a box and image mode, tightly
// packed and interleaved. Copies share the block.
class XPSPixelBuffer
{
public:
	// The empty box at the origin, greyscale, a block of 0 bytes.
	XPSPixelBuffer();
	XPSPixelBuffer(XMathVector<2, int> const& extents, long mode);
	XPSPixelBuffer(XMathRectInt<2, int> const& box, long mode);
	// A copy of the map's pixels.
	explicit XPSPixelBuffer(XPSPixelMap const& map);
	// The map's pixels converted to the mode.
	XPSPixelBuffer(XPSPixelMap const& map, long mode);

	XMathRectInt<2, int> const& GetBounds() const { return _bounds; }
	long GetImageMode() const { return _mode; }
	XSharedLockableMemory& GetMemory() { return _memory; }
	XSharedLockableMemory const& GetMemory() const { return _memory; }
	unsigned long GetMemoryUsage() const { return GetMemoryUsage(_bounds, _mode); }

	// Cells of the box times the bytes of a pixel, checked against overflow.
	static unsigned long GetMemoryUsage(XMathRectInt<2, int> const& box, long mode);

private:
	void CopyIn(XPSPixelMap const& map);

	XMathRectInt<2, int> _bounds;
	long _mode;
	XSharedLockableMemory _memory;
};

// Keeps a buffer's block locked and hands out pixel maps over it. Must end
// before the buffer.
class XPSPixelBufferLock
{
public:
	explicit XPSPixelBufferLock(XPSPixelBuffer& buffer);

	XPSPixelMap GetPixelMap() const;
	// A tightly packed map of any box whose pixels fit in the block.
	XPSPixelMap GetPixelMap(XMathRectInt<2, int> const& box) const;

private:
	XPSPixelBuffer& _buffer;
	XMemoryLock _lock;
};

// A pixel buffer locked for its whole life; shared through pointers, never copied.
class XPSLockedPixelBuffer : public XPSPixelBuffer, public XPSPixelBufferLock, private boost::noncopyable
{
public:
	explicit XPSLockedPixelBuffer(XPSPixelBuffer& buffer);
	XPSLockedPixelBuffer(XMathRectInt<2, int> const& box, long mode);
	XPSLockedPixelBuffer(XMathVector<2, int> const& extents, long mode);
	explicit XPSLockedPixelBuffer(XPSPixelMap const& map);
	XPSLockedPixelBuffer(XPSPixelMap const& map, long mode);

	using XPSPixelBufferLock::GetPixelMap;
};
