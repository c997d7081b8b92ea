/*
 * Implements the image block's lifetime and storage. Construction, assignment and CreateBuffer all
 * start with Reset, which releases owned memory and clears the description; AllocateData then
 * takes zero-filled heap memory of GetStep() times height bytes. _ownsData decides whether
 * FreeData releases the memory, so a block pointed by SetDataPtr at memory it does not own never
 * frees it. The arithmetic operators hand both operands to the process-wide maths wrapper and
 * return the block it makes.
 */
#include "XWdnBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "XException.h"
#include "XMathFuncWrapper.h"

// _data starts null so that the FreeData inside Reset, which frees owned memory, has nothing to
// free.
XWdnBuffer::XWdnBuffer() : _data(nullptr), _ownsData(true)
{
	Reset();
}

XWdnBuffer::XWdnBuffer(XWdnBuffer const& source) : _data(nullptr), _ownsData(true)
{
	Reset();
	*this = source;
}

XWdnBuffer& XWdnBuffer::operator=(XWdnBuffer const& source)
{
	// Assigning a block to itself keeps it.
	if (&source == this)
		return *this;
	Reset();
	// Only the description is copied here; the data is then allocated anew, so a copy of a block
	// that points at outside memory owns memory of its own.
	static_cast<XWdnParameters&>(*this) = source.GetParameters();
	// A source without data gives a block that has the source's description but whose data stays
	// null.
	if (source._data == nullptr)
		return *this;
	if (!AllocateData())
		throw std::bad_alloc();
	// The wrapper copies float blocks; blocks of other types are copied byte
	// for byte.
	if (type == kWdnBufferFloat)
		GetXMathFuncWrapper()->Copy(source, 0, *this, 0, GetSize());
	else
		CopyData(source._data);
	return *this;
}

XWdnBuffer::~XWdnBuffer()
{
	FreeData();
}

bool XWdnBuffer::CreateBuffer(std::int32_t w, std::int32_t h, XBufferType t, XChannelType ct, XChannels c,
							  XColourDepth depth, bool grey)
{
	Reset();
	width = w;
	height = h;
	type = t;
	channels = c;
	channelType = ct;
	colourDepth = depth;
	greyscale = grey;
	return AllocateData();
}

bool XWdnBuffer::CreateBuffer(XWdnParameters p)
{
	return CreateBuffer(p.width, p.height, p.type, p.channelType, p.channels, p.colourDepth, p.greyscale);
}

bool XWdnBuffer::AllocateData()
{
	_ownsData = true;
	std::size_t const size = GetDataSize();
	_data = std::malloc(size);
	if (_data == nullptr)
		return false;
	std::memset(_data, 0, size);
	return true;
}

void XWdnBuffer::FreeData()
{
	if (_ownsData)
		std::free(_data);
	_data = nullptr;
}

void XWdnBuffer::Reset()
{
	FreeData();
	width = 0;
	height = 0;
	type = 0;
	channels = 0;
	channelType = 0;
	colourDepth = 0;
	greyscale = false;
	_ownsData = true;
}

void XWdnBuffer::SetDataPtr(void* data)
{
	XASSERT(data != nullptr);
	FreeData();
	_data = data;
	_ownsData = false;
}

void XWdnBuffer::CopyData(void const* source)
{
	XASSERT(source != nullptr && _data != nullptr);
	std::memcpy(_data, source, GetDataSize());
}

bool XWdnBuffer::IsSet() const
{
	return type != 0 && width != 0 && height != 0 && _data != nullptr;
}

std::size_t XWdnBuffer::GetStep() const
{
	std::size_t const step = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * GetTypeSize();
	// Type 544 has depth 544 & 0xFF = 32 bits, or 4 bytes: 100 cells of 1 channel make a 400-byte
	// row, and 800 with bit 1024 set (type 1568).
	return (type & kWdnBufferDoubleStep) != 0 ? 2 * step : step;
}

std::size_t XWdnBuffer::GetDataSize() const
{
	return GetStep() * static_cast<std::size_t>(height);
}

vImage_Buffer XWdnBuffer::CreateVImageFromBuffer() const
{
	XASSERT(type == kWdnBuffer8Bit || type == kWdnBuffer16Bit || type == kWdnBufferFloat);
	// The row bytes leave out the doubling of bit 1024, which none of the asserted types carries.
	return vImage_Buffer{_data, static_cast<vImagePixelCount>(height), static_cast<vImagePixelCount>(width),
						 static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * GetTypeSize()};
}

XWdnBuffer XWdnBuffer::operator+(XWdnBuffer const& b) const
{
	return GetXMathFuncWrapper()->Add(*this, b);
}

XWdnBuffer XWdnBuffer::operator+(float c) const
{
	return GetXMathFuncWrapper()->AddC(*this, c);
}

XWdnBuffer XWdnBuffer::operator-(XWdnBuffer const& b) const
{
	return GetXMathFuncWrapper()->Sub(*this, b);
}

XWdnBuffer XWdnBuffer::operator-(float c) const
{
	return GetXMathFuncWrapper()->SubC(*this, c);
}

XWdnBuffer XWdnBuffer::operator*(XWdnBuffer const& b) const
{
	return GetXMathFuncWrapper()->Mul(*this, b);
}

XWdnBuffer XWdnBuffer::operator*(float c) const
{
	return GetXMathFuncWrapper()->MulC(*this, c);
}

// Division by a block replaces the divisor's zeros by 0.01 in the divisor itself.
XWdnBuffer XWdnBuffer::operator/(XWdnBuffer const& b) const
{
	return GetXMathFuncWrapper()->Div(*this, b);
}

XWdnBuffer XWdnBuffer::operator/(float c) const
{
	return GetXMathFuncWrapper()->DivC(*this, c);
}
