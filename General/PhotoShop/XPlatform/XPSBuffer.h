// A typed block of host memory and its scoped lock: the buffers a filter
// allocates for its own working data.
#pragma once

#include "XBuffer.h"

template <class T>
class XPSBuffer : public XBuffer<T>
{
public:
	explicit XPSBuffer(unsigned long count) : XBuffer<T>(count) {}
};

template <class T>
class XPSBufferLock : public XBufferLock<T>
{
public:
	explicit XPSBufferLock(XPSBuffer<T>& buffer) : XBufferLock<T>(buffer) {}
};
