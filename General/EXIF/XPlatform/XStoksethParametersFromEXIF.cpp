/*
 * Turns an EXIF block into the f-number, pixel pitch, make and model. The reading constructor
 * starts from the no-EXIF defaults, parses with XEXIFReader and hands the result to ReadValues;
 * any XException resets the object to the defaults. GetFraction and GetText check an entry's type
 * and size before calling the typed getters of XTIFFEntries, so a missing or odd entry becomes an
 * absent value instead of an error.
 */
#include "XStoksethParametersFromEXIF.h"

#include <cmath>
#include <limits>
#include <set>

#include <boost/optional.hpp>

#include "XEXIFReader.h"
#include "XEXIFUnit.h"
#include "XException.h"
#include "XPSEXIF.h"
#include "XPixelSizeAndFStop.h"

namespace
{
	// A fraction of the Exif directory, or nothing when the entry is missing,
	// of another type or has a zero denominator.
	boost::optional<float> GetFraction(XTIFFEntries const& entries, XTIFFTagID tag)
	{
		// Checking first keeps a missing or mistyped entry away from the getter's failed assertion
		// or exception; 8 bytes hold one numerator and one denominator. What can still fail below
		// is a zero denominator.
		XTIFFEntries::XEntryMap::const_iterator const entry = entries.GetEntry(kIFDExif, tag);
		if (entry == entries.GetEntryMap().end() || entry->second.type != kTIFFRational ||
			entry->second.data.size() < 8)
			return boost::none;
		try
		{
			boost::rational<unsigned int> const value = entries.GetURational(kIFDExif, tag);
			// Done in float: 28/10 gives 2.8.
			return static_cast<float>(value.numerator()) / static_cast<float>(value.denominator());
		}
		catch (XException const&)
		{
			return boost::none;
		}
	}

	// The text of the Exif directory's entry, else IFD0's; empty when neither
	// holds text.
	boost::shared_ptr<std::string> GetText(XTIFFEntries const& entries, XTIFFTagID tag)
	{
		// The Exif directory is tried first, so its text wins over IFD0's when both hold one.
		for (XIFDName const ifd : {kIFDExif, kIFD0})
		{
			XTIFFEntries::XEntryMap::const_iterator const entry = entries.GetEntry(ifd, tag);
			// An empty ASCII entry is passed over, since GetXString needs at least one byte.
			if (entry != entries.GetEntryMap().end() && entry->second.type == kTIFFASCII && !entry->second.data.empty())
				return boost::shared_ptr<std::string>(new std::string(entries.GetXString(ifd, tag)));
		}
		return boost::shared_ptr<std::string>();
	}
}

XStoksethParametersFromEXIF::XStoksethParametersFromEXIF()
	: _hasEXIF(false), _hasStoksethParameters(false), _hasFNumber(false), _hasApertureValue(false),
	  _hasPixelSize(false), _fNumber(0.0f), _pixelSizeX(1.0f)
{
}

XStoksethParametersFromEXIF::XStoksethParametersFromEXIF(boost::shared_ptr<XDataReader> const& reader)
	: XStoksethParametersFromEXIF()
{
	// The XEXIFReader constructor raises an XException for a block it cannot read; assigning a
	// default object in the handler also discards anything ReadValues set before a throw.
	try
	{
		std::set<XIFDName> wanted;
		wanted.insert(kIFD0);
		wanted.insert(kIFDExif);
		XEXIFReader const exif(reader, wanted);
		ReadValues(exif);
	}
	catch (XException const&)
	{
		// A block that cannot be read is no block.
		*this = XStoksethParametersFromEXIF();
	}
}

boost::shared_ptr<XStoksethParametersFromEXIF>
XStoksethParametersFromEXIF::Manufacture(boost::shared_ptr<XDataReader> const& reader)
{
	return boost::shared_ptr<XStoksethParametersFromEXIF>(new XStoksethParametersFromEXIF(reader));
}

void XStoksethParametersFromEXIF::ReadValues(XEXIFReader const& reader)
{
	XTIFFEntries const& entries = reader.GetEntries();
	_hasEXIF = reader.HasEXIF();
	if (_hasEXIF)
	{
		boost::optional<float> const fNumber = GetFraction(entries, kFNumberTag);
		_hasFNumber = fNumber && XPixelSizeAndFStop::IsPlausibleFStop(*fNumber);
		boost::optional<float> const aperture = GetFraction(entries, kApertureValueTag);
		// APEX aperture to f-number, 2^(Av/2) computed as exp(Av · ln 2 / 2): Av 3 gives about
		// 2.83, Av 5 about 5.66. NaN only matters when the aperture is absent, and then the flag
		// below is false anyway.
		float const fromAperture =
			aperture ? std::exp(*aperture * std::log(2.0f) * 0.5f) : std::numeric_limits<float>::quiet_NaN();
		_hasApertureValue = aperture && XPixelSizeAndFStop::IsPlausibleFStop(fromAperture);
		// FNumber is preferred; the converted aperture is used only when FNumber is missing or
		// implausible.
		if (_hasFNumber)
			_fNumber = *fNumber;
		else if (_hasApertureValue)
			_fNumber = fromAperture;

		boost::optional<float> const resolution = GetFraction(entries, kFocalPlaneXResolutionTag);
		XTIFFEntries::XEntryMap::const_iterator const unit = entries.GetEntry(kIFDExif, kFocalPlaneResolutionUnitTag);
		// The unit must be a SHORT of at least 2 bytes, so GetUShort cannot raise.
		if (resolution && unit != entries.GetEntryMap().end() && unit->second.type == kTIFFShort &&
			unit->second.data.size() >= 2)
		{
			unsigned const unitCode = entries.GetUShort(kIFDExif, kFocalPlaneResolutionUnitTag);
			if (IsValidEXIFUnit(unitCode))
			{
				float const size =
					GetMeasurementInEXIFUnitAsSizeInMetres(*resolution, static_cast<XEXIFUnit>(unitCode));
				_hasPixelSize = XPixelSizeAndFStop::IsPlausiblePixelSize(size);
				if (_hasPixelSize)
					_pixelSizeX = size;
			}
		}
		_hasStoksethParameters = HasFNumberOrApertureValue() && _hasPixelSize;
	}
	// Make and model are read even when there is no Exif sub-directory, since GetText falls back
	// to IFD0.
	_make = GetText(entries, kMakeTag);
	_model = GetText(entries, kModelTag);
}

bool XStoksethParametersFromEXIF::HasEXIF() const
{
	return _hasEXIF;
}

bool XStoksethParametersFromEXIF::HasStoksethParameters() const
{
	return _hasStoksethParameters;
}

bool XStoksethParametersFromEXIF::HasFNumber() const
{
	return _hasFNumber;
}

bool XStoksethParametersFromEXIF::HasApertureValue() const
{
	return _hasApertureValue;
}

bool XStoksethParametersFromEXIF::HasFNumberOrApertureValue() const
{
	return _hasFNumber || _hasApertureValue;
}

bool XStoksethParametersFromEXIF::HasPixelSize() const
{
	return _hasPixelSize;
}

float XStoksethParametersFromEXIF::GetFNumberOrConvertedApertureValue() const
{
	return _fNumber;
}

float XStoksethParametersFromEXIF::GetPixelSizeX() const
{
	return _pixelSizeX;
}

boost::shared_ptr<std::string> XStoksethParametersFromEXIF::GetCameraMake() const
{
	return _make;
}

boost::shared_ptr<std::string> XStoksethParametersFromEXIF::GetCameraModel() const
{
	return _model;
}

boost::shared_ptr<XEXIFValues> XStoksethParametersFromEXIF::ManufactureEXIFValuesFromSelf() const
{
	boost::shared_ptr<XEXIFValues> const values(new XEXIFValues);
	// Without the Exif sub-directory the values stay empty, make and model included, even when
	// ReadValues found them in IFD0.
	if (!_hasEXIF)
		return values;
	if (HasFNumberOrApertureValue())
		values->fStop.reset(new float(_fNumber));
	if (_hasPixelSize)
		values->pixelSize.reset(new float(_pixelSizeX));
	values->make = _make;
	values->model = _model;
	return values;
}

std::string XStoksethParametersFromEXIF::GetEXIFStatusString() const
{
	// Because of this order, a host without EXIF support is reported only when the parameters are
	// not already known.
	if (_hasStoksethParameters)
		return "Tessary is modelling the camera.";
	if (!HostSupportsEXIFHandle())
		return "This host application cannot support Tessary. Please see documentation.";
	if (HasFNumberOrApertureValue())
		return "Please select the camera used from the list below.";
	return "Insufficient data is present for Tessary to be used for this image.";
}
