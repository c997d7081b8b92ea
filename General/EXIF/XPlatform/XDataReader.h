#pragma once

#include "XBuffer.h"

// A source of bytes read by offset and length.
//
// The bytes come from outside the system (an image's EXIF block): a request
// that reaches past the end of the source raises an XException and reads
// nothing; it never returns fewer bytes than asked for.
class XDataReader
{
public:
	XDataReader() = default;
	virtual ~XDataReader() = default;
	// A new buffer holding a copy of the length bytes from the offset.
	virtual XBuffer<unsigned char> GetData(unsigned long offset, unsigned long length) const = 0;
};
