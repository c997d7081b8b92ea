#pragma once

#include <boost/shared_ptr.hpp>

// A pixel pitch in metres and an f-number.
//
// Camera values come from outside (EXIF blocks, camera list files, stored
// settings); the optical models only hold for values in the plausible ranges
// below, so every source treats a value outside them as no value.
class XPixelSizeAndFStop
{
public:
	XPixelSizeAndFStop(float pixelSize, float fStop);
	static boost::shared_ptr<XPixelSizeAndFStop> Manufacture(float pixelSize, float fStop);

	float GetPixelSize() const;
	float GetFStop() const;

	// Finite and from 0.3 to 50 micrometres.
	static bool IsPlausiblePixelSize(double metres);
	// Finite and from 0.5 to 50.
	static bool IsPlausibleFStop(double fStop);

private:
	float _pixelSize;
	float _fStop;
};
