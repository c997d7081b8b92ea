// Owned, lockable storage for rings: a buffer of exactly the floats a ring
// type needs for its extents, a scoped lock that hands out the ring, and a
// buffer that stays locked for its whole life. Copies share the block.
#pragma once

#include "XBuffer.h"

namespace XFFT
{
	template <class T>
	class XFourierTypeBuffer
	{
	public:
		typedef typename T::XExtents XExtents;

		// New storage of T's float count for the extents.
		explicit XFourierTypeBuffer(XExtents const& extents)
			: _extents(extents), _buffer(T::GetMemoryNeededForExtents(extents))
		{
		}
		// Shares the given buffer's block.
		XFourierTypeBuffer(XExtents const& extents, XBuffer<float>& buffer) : _extents(extents), _buffer(buffer) {}

		XExtents const& GetExtents() const { return _extents; }
		XBuffer<float>& GetBuffer() { return _buffer; }
		XBuffer<float> GetSharedCopyOfBuffer() const { return _buffer; }

	private:
		XExtents _extents;
		XBuffer<float> _buffer;
	};

	template <class T>
	class XFourierTypeBufferLock
	{
	public:
		explicit XFourierTypeBufferLock(XFourierTypeBuffer<T>& buffer) : _buffer(buffer), _lock(buffer.GetBuffer()) {}
		virtual ~XFourierTypeBufferLock() {}

		float* GetMemory() const { return _lock.GetData(); }
		// The ring over the locked memory; valid while the lock lives.
		T GetFourierType() const { return T(_buffer.GetExtents(), GetMemory()); }

	private:
		XFourierTypeBuffer<T>& _buffer;
		XBufferLock<float> _lock;
	};

	// Locked from construction to destruction; a copy shares the block and
	// takes a lock of its own.
	template <class T>
	class XLockedFourierTypeBuffer : public XFourierTypeBuffer<T>, public XFourierTypeBufferLock<T>
	{
	public:
		typedef typename T::XExtents XExtents;

		explicit XLockedFourierTypeBuffer(XExtents const& extents)
			: XFourierTypeBuffer<T>(extents), XFourierTypeBufferLock<T>(static_cast<XFourierTypeBuffer<T>&>(*this))
		{
		}
		XLockedFourierTypeBuffer(XLockedFourierTypeBuffer const& other)
			: XFourierTypeBuffer<T>(other), XFourierTypeBufferLock<T>(static_cast<XFourierTypeBuffer<T>&>(*this))
		{
		}
		XLockedFourierTypeBuffer& operator=(XLockedFourierTypeBuffer const&) = delete;
	};
}
