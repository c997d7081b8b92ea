#pragma once

#include <vector>

#include "XDataReader.h"

// A data reader over bytes held in memory (an EXIF block taken from a file).
class XBytesDataReader : public XDataReader
{
public:
	explicit XBytesDataReader(std::vector<unsigned char> bytes);

	XBuffer<unsigned char> GetData(unsigned long offset, unsigned long length) const override;

private:
	std::vector<unsigned char> _bytes;
};
