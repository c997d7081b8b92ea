/*
 * Holds a pixel pitch in metres and an f-number as floats, and checks whether a value read from
 * outside falls in the ranges the optical models accept.
 */
#include "XPixelSizeAndFStop.h"

XPixelSizeAndFStop::XPixelSizeAndFStop(float pixelSize, float fStop) : _pixelSize(pixelSize), _fStop(fStop)
{
}

boost::shared_ptr<XPixelSizeAndFStop> XPixelSizeAndFStop::Manufacture(float pixelSize, float fStop)
{
	return boost::shared_ptr<XPixelSizeAndFStop>(new XPixelSizeAndFStop(pixelSize, fStop));
}

float XPixelSizeAndFStop::GetPixelSize() const
{
	return _pixelSize;
}

float XPixelSizeAndFStop::GetFStop() const
{
	return _fStop;
}

bool XPixelSizeAndFStop::IsPlausiblePixelSize(double metres)
{
	// Written so that NaN fails both comparisons.
	return metres >= 0.3e-6 && metres <= 50e-6;
}

bool XPixelSizeAndFStop::IsPlausibleFStop(double fStop)
{
	// As with the pixel size, NaN fails both comparisons and an infinity falls outside the range,
	// so a non-finite f-number is never plausible.
	return fStop >= 0.5 && fStop <= 50.0;
}
