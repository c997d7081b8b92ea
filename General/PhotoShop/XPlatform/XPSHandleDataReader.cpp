/*
 * Hands out byte ranges of a shared host handle as new buffers, after checking that each range
 * lies inside the handle, and builds such a reader over the EXIF handle when there is one.
 */
#include "XPSHandleDataReader.h"

#include <cstring>

#include "XException.h"

XPSHandleDataReader::XPSHandleDataReader(boost::shared_ptr<XPSSharedHandle> handle) : _handle(handle)
{
	XASSERT(_handle);
}

char* XPSHandleDataReader::GetBasePointFromDataHandle() const
{
	return _handle->GetData();
}

XBuffer<unsigned char> XPSHandleDataReader::GetData(unsigned long offset, unsigned long length) const
{
	unsigned long const size = _handle->GetSize();
	// Offset is tested first so that size - offset cannot wrap, and the sum offset + length is
	// never formed. For example, with size 100, offset 90 and length 20, 20 > 10 throws.
	if (offset > size || length > size - offset)
		throw XExceptionWithString("the image's camera data (EXIF) is damaged: it ends before the data it describes");
	XBuffer<unsigned char> buffer(length);
	XBufferLock<unsigned char> lock(buffer);
	// An empty range returns an empty buffer without touching the handle's bytes.
	if (length > 0)
		std::memcpy(lock.GetData(), GetBasePointFromDataHandle() + offset, length);
	return buffer;
}

boost::shared_ptr<XDataReader> XPSHandleDataReader::ManufactureReader()
{
	boost::shared_ptr<XPSSharedHandle> const handle = GetHandleForEXIF();
	if (!handle)
		return boost::shared_ptr<XDataReader>();
	return boost::shared_ptr<XDataReader>(new XPSHandleDataReader(handle));
}
