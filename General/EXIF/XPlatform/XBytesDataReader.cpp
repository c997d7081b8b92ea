/*
 * Copies requested byte ranges out of a block held in memory and refuses any range that runs past
 * the block's end.
 */
#include "XBytesDataReader.h"

#include <cstring>

#include "XException.h"

XBytesDataReader::XBytesDataReader(std::vector<unsigned char> bytes) : _bytes(std::move(bytes))
{
}

XBuffer<unsigned char> XBytesDataReader::GetData(unsigned long offset, unsigned long length) const
{
	unsigned long const size = _bytes.size();
	// Length is compared with what remains after the offset, so the sum cannot wrap: size 10,
	// offset 8 and length 4 throws.
	if (offset > size || length > size - offset)
		throw XExceptionWithString("the camera data (EXIF) ends before the data it describes");
	XBuffer<unsigned char> buffer(length);
	XBufferLock<unsigned char> lock(buffer);
	if (length > 0)
		std::memcpy(lock.GetData(), _bytes.data() + offset, length);
	return buffer;
}
