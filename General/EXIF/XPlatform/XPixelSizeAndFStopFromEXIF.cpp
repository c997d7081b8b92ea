/*
 * Holds the f-number and pixel size from an EXIF block, each wrapped in a new value holder, with
 * the suggested make and model. The shorter constructors delegate to the four-argument one, which
 * does the wrapping. ManufacturerIfFStopPresent builds through the XEXIFValues constructor only
 * when there is a number to hold. The Have queries ask the holders on each call.
 */
#include "XPixelSizeAndFStopFromEXIF.h"

#include <charconv>

#include "XException.h"

XPixelSizeAndFStopFromEXIF::XPixelSizeAndFStopFromEXIF(boost::shared_ptr<XEXIFValues> const& values)
	: XPixelSizeAndFStopFromEXIF(values->fStop, values->pixelSize, values->make, values->model)
{
}

XPixelSizeAndFStopFromEXIF::XPixelSizeAndFStopFromEXIF(boost::shared_ptr<float> const& fStop,
													   boost::shared_ptr<float> const& pixelSize)
	: XPixelSizeAndFStopFromEXIF(fStop, pixelSize, boost::shared_ptr<std::string>(), boost::shared_ptr<std::string>())
{
}

XPixelSizeAndFStopFromEXIF::XPixelSizeAndFStopFromEXIF(boost::shared_ptr<float> const& fStop,
													   boost::shared_ptr<float> const& pixelSize,
													   boost::shared_ptr<std::string> const& make,
													   boost::shared_ptr<std::string> const& model)
	: _fStop(new XValueHoldingBox<float>(fStop)), _pixelSize(new XValueHoldingBox<float>(pixelSize)), _make(make),
	  _model(model)
{
}

boost::shared_ptr<XPixelSizeAndFStopFromEXIF>
XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(boost::shared_ptr<XEXIFValues> const& values)
{
	// A null pointer, or values with neither number, gives an empty pointer; make and model alone
	// do not make an instance.
	if (!values || (!values->fStop && !values->pixelSize))
		return boost::shared_ptr<XPixelSizeAndFStopFromEXIF>();
	return boost::shared_ptr<XPixelSizeAndFStopFromEXIF>(new XPixelSizeAndFStopFromEXIF(values));
}

boost::shared_ptr<XValueHoldingBox<float>> XPixelSizeAndFStopFromEXIF::GetFStopValueHolder() const
{
	return _fStop;
}

boost::shared_ptr<XValueHoldingBox<float>> XPixelSizeAndFStopFromEXIF::GetPixelSizeValueHolder() const
{
	return _pixelSize;
}

bool XPixelSizeAndFStopFromEXIF::HaveFStop() const
{
	return static_cast<bool>(_fStop->GetValue());
}

bool XPixelSizeAndFStopFromEXIF::HavePixelSize() const
{
	return static_cast<bool>(_pixelSize->GetValue());
}

boost::shared_ptr<std::string> XPixelSizeAndFStopFromEXIF::GetSuggestedCameraManufacturer() const
{
	return _make;
}

boost::shared_ptr<std::string> XPixelSizeAndFStopFromEXIF::GetSuggestedCameraModel() const
{
	return _model;
}

boost::shared_ptr<std::string> XPixelSizeAndFStopFromEXIF::GetSuggestedFStop() const
{
	boost::shared_ptr<float> const fStop = _fStop->GetValue();
	// The negated comparison also turns away NaN, which compares false with 0.
	if (!fStop || !(*fStop > 0.0f))
		return boost::shared_ptr<std::string>();
	return boost::shared_ptr<std::string>(new std::string(FormatWithOneDecimal(*fStop)));
}

std::string FormatWithOneDecimal(float value)
{
	char text[64];
	// Fixed notation with precision 1 does not depend on the locale: 2.8f gives "2.8" and 11 gives
	// "11.0". The largest float written this way has 39 digits before the point, so 64 chars
	// always suffice.
	std::to_chars_result const written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 1);
	XASSERT(written.ec == std::errc());
	return std::string(text, written.ptr);
}
