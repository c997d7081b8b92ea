#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "XEXIFValues.h"
#include "XValueHolder.h"

// The f-number and pixel size an image's EXIF block suggests, each in a
// value holder (empty when EXIF gave none), with the suggested make and
// model.
class XPixelSizeAndFStopFromEXIF
{
public:
	explicit XPixelSizeAndFStopFromEXIF(boost::shared_ptr<XEXIFValues> const& values);
	XPixelSizeAndFStopFromEXIF(boost::shared_ptr<float> const& fStop, boost::shared_ptr<float> const& pixelSize);
	XPixelSizeAndFStopFromEXIF(boost::shared_ptr<float> const& fStop, boost::shared_ptr<float> const& pixelSize,
							   boost::shared_ptr<std::string> const& make, boost::shared_ptr<std::string> const& model);

	// A new instance when the values hold an f-stop or a pixel size; else empty.
	static boost::shared_ptr<XPixelSizeAndFStopFromEXIF>
	ManufacturerIfFStopPresent(boost::shared_ptr<XEXIFValues> const& values);

	boost::shared_ptr<XValueHoldingBox<float>> GetFStopValueHolder() const;
	boost::shared_ptr<XValueHoldingBox<float>> GetPixelSizeValueHolder() const;
	bool HaveFStop() const;
	bool HavePixelSize() const;
	boost::shared_ptr<std::string> GetSuggestedCameraManufacturer() const;
	boost::shared_ptr<std::string> GetSuggestedCameraModel() const;
	// The f-stop with one decimal ("2.8", "11.0") whatever the locale; empty
	// unless an f-stop above 0 is held.
	boost::shared_ptr<std::string> GetSuggestedFStop() const;

private:
	boost::shared_ptr<XValueHoldingBox<float>> _fStop;
	boost::shared_ptr<XValueHoldingBox<float>> _pixelSize;
	boost::shared_ptr<std::string> _make;
	boost::shared_ptr<std::string> _model;
};

// A number written with one decimal and a full stop, whatever the locale.
std::string FormatWithOneDecimal(float value);
