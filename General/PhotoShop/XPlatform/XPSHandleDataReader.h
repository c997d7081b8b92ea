#pragma once

#include <boost/shared_ptr.hpp>

#include "XDataReader.h"
#include "XPSSuitesForFilter.h"

// Reads the bytes of a host handle. The bytes come from outside the system:
// a read that would leave the handle raises an error instead of reading on.
class XPSHandleDataReader : public XDataReader
{
public:
	explicit XPSHandleDataReader(boost::shared_ptr<XPSSharedHandle> handle);

	char* GetBasePointFromDataHandle() const;
	XBuffer<unsigned char> GetData(unsigned long offset, unsigned long length) const override;

	// A reader over the document's EXIF block; empty when there is none.
	static boost::shared_ptr<XDataReader> ManufactureReader();

private:
	boost::shared_ptr<XPSSharedHandle> _handle;
};
