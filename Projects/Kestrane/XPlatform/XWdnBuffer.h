#pragma once

#include <cstdint>

#include "vImage.h"

// The image block of the automatic focus estimate: a description plus one
// contiguous, row-major run of values in heap memory (malloc, zero-filled,
// free), never host memory. Element-wise arithmetic goes through the process-wide
// vector-maths wrapper (XMathFuncWrapper.h). A block belongs to one thread at a
// time.

// Kind of value: the low 8 bits are the bits of one value; bit 1024 doubles the
// row step.
typedef std::uint32_t XBufferType;
typedef std::int32_t XChannels;
typedef std::uint32_t XChannelType;
typedef std::uint32_t XColourDepth;

enum : XBufferType { kWdnBuffer8Bit = 8, kWdnBuffer16Bit = 16, kWdnBufferFloat = 544, kWdnBufferDoubleStep = 1024 };

// Width (columns) first, then height (rows).
struct XSize
{
	std::int32_t width;
	std::int32_t height;
};

// The description of a block. Its constructor sets nothing.
struct XWdnParameters
{
	std::int32_t width;
	std::int32_t height;
	XBufferType type;
	XChannels channels;
	XChannelType channelType;
	XColourDepth colourDepth;
	bool greyscale;
};

class XWdnBuffer : public XWdnParameters
{
public:
	XWdnBuffer();
	// Deep copies.
	XWdnBuffer(XWdnBuffer const& source);
	XWdnBuffer& operator=(XWdnBuffer const& source);
	virtual ~XWdnBuffer();

	// Reset, describe and allocate; false when no memory was obtained (the
	// description stays, the data stays null). The channel type comes before
	// the channel count.
	bool CreateBuffer(std::int32_t width, std::int32_t height, XBufferType type, XChannelType channelType,
					  XChannels channels, XColourDepth colourDepth, bool greyscale);
	bool CreateBuffer(XWdnParameters parameters);
	// Owned, zero-filled memory of GetDataSize() bytes; false when none.
	bool AllocateData();
	void FreeData();
	void Reset();
	// Points at memory the block never releases.
	void SetDataPtr(void* data);
	// Copies GetDataSize() bytes from source.
	void CopyData(void const* source);

	bool IsSet() const;
	float* GetDataPtr() const { return static_cast<float*>(_data); }
	std::int32_t GetWidth() const { return width; }
	std::int32_t GetHeight() const { return height; }
	XSize GetSize() const { return XSize{width, height}; }
	unsigned int GetDepth() const { return type & 0xFFu; }
	unsigned int GetTypeSize() const { return GetDepth() / 8; }
	XBufferType GetType() const { return type; }
	XChannels GetNumberOfChannels() const { return channels; }
	XChannelType GetChannelType() const { return channelType; }
	std::size_t GetStep() const;
	std::size_t GetDataSize() const;
	XWdnParameters GetParameters() const { return *this; }

	// A view of the block for the image library (types 8, 16 and 544).
	vImage_Buffer CreateVImageFromBuffer() const;

	XWdnBuffer operator+(XWdnBuffer const& b) const;
	XWdnBuffer operator+(float c) const;
	XWdnBuffer operator-(XWdnBuffer const& b) const;
	XWdnBuffer operator-(float c) const;
	XWdnBuffer operator*(XWdnBuffer const& b) const;
	XWdnBuffer operator*(float c) const;
	XWdnBuffer operator/(XWdnBuffer const& b) const;
	XWdnBuffer operator/(float c) const;

private:
	void* _data;
	bool _ownsData;
};
