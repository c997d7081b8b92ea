#pragma once

#include "XBuffer.h"

// A source of bytes read by offset and length.
class XDataReader
{
public:
	XDataReader() = default;
	virtual ~XDataReader() = default;
	// A new buffer holding a copy of the length bytes from the offset.
	virtual XBuffer<unsigned char> GetData(unsigned long offset, unsigned long length) const = 0;
};
