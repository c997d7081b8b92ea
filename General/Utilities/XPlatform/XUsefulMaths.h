#pragma once

#include <string>

// Small numeric helpers used throughout the system.
//
// XMin and XMax compare with a single "<" or ">" and otherwise return the
// second operand, as the processor's single-precision minimum and maximum do:
// when either float operand is not a number, the second one comes back, so
// XClamp passes a not-a-number value through unchanged.

template <class T>
T XMin(T const& a, T const& b)
{
	return a < b ? a : b;
}

template <class T>
T XMin(T const& a, T const& b, T const& c)
{
	return XMin(XMin(a, b), c);
}

template <class T>
T XMax(T const& a, T const& b)
{
	return a > b ? a : b;
}

template <class T>
T XClamp(T const& value, T const& low, T const& high)
{
	return XMin(high, XMax(low, value));
}

// x when x > 0, else x with its sign flipped (so XAbs(0.0f) is -0.0f).
template <class T>
T XAbs(T const& x)
{
	return x > 0 ? x : -x;
}

// Number of set bits, by summing adjacent bit fields in parallel.
inline unsigned int GetBitCount(unsigned int x)
{
	x = (x & 0x55555555u) + ((x >> 1) & 0x55555555u);
	x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
	x = (x & 0x0F0F0F0Fu) + ((x >> 4) & 0x0F0F0F0Fu);
	x = (x & 0x00FF00FFu) + ((x >> 8) & 0x00FF00FFu);
	x = (x & 0x0000FFFFu) + ((x >> 16) & 0x0000FFFFu);
	return x;
}

// True when at most one bit is set: 0 counts as a power of two.
inline bool IsPowerOf2(unsigned int x)
{
	return GetBitCount(x) <= 1;
}

// Fails an assertion for a negative value.
bool IsPowerOf2(int x);

// x with every bit below its highest set bit also set.
inline unsigned int GetBitScrapeDown(unsigned int x)
{
	x |= x >> 16;
	x |= x >> 8;
	x |= x >> 4;
	x |= x >> 2;
	x |= x >> 1;
	return x;
}

// The smallest power of two not below x; 0 for 0, and 0 for values above 2^31.
inline unsigned int GetRoundUpToPowerOf2(unsigned int x)
{
	return x == 0 ? 0 : GetBitScrapeDown(x - 1) + 1;
}

// Index of the highest set bit; -1 for 0.
inline int GetHighestBitPosition(unsigned int x)
{
	if (x == 0)
		return -1;
	int position = 0;
	for (int shift = 16; shift > 0; shift >>= 1)
	{
		if ((x >> shift) != 0)
		{
			position += shift;
			x >>= shift;
		}
	}
	return position;
}

// The text from its first to its last non-blank character. A text with a
// single non-blank character gives that character; an all-blank text gives
// an empty text.
std::string GetStripWhiteSpace(std::string const& text);
