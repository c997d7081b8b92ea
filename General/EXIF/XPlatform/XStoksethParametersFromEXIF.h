#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "XDataReader.h"
#include "XEXIFValues.h"

class XEXIFReader;

// The f-number, the sensor's pixel pitch, the make and the model that an EXIF
// block gives.
//
// A value counts only when it can be used: an entry of the expected type, a
// fraction with a denominator other than 0, a known resolution unit, and a
// result in the plausible range of XPixelSizeAndFStop. A value that fails any
// of these is taken as absent; a block that cannot be read at all gives no
// EXIF. Nothing of the block's content leaves the constructor as an error.
class XStoksethParametersFromEXIF
{
public:
	// No EXIF: every flag false, f-number 0, pixel size 1.
	XStoksethParametersFromEXIF();
	explicit XStoksethParametersFromEXIF(boost::shared_ptr<XDataReader> const& reader);
	static boost::shared_ptr<XStoksethParametersFromEXIF> Manufacture(boost::shared_ptr<XDataReader> const& reader);

	// The Exif sub-directory was read.
	bool HasEXIF() const;
	// An f-number and a pixel size are known.
	bool HasStoksethParameters() const;
	bool HasFNumber() const;
	bool HasApertureValue() const;
	bool HasFNumberOrApertureValue() const;
	bool HasPixelSize() const;
	// FNumber, else 2^(ApertureValue / 2); 0 when neither.
	float GetFNumberOrConvertedApertureValue() const;
	// Metres per pixel; 1 when unknown.
	float GetPixelSizeX() const;
	boost::shared_ptr<std::string> GetCameraMake() const;
	boost::shared_ptr<std::string> GetCameraModel() const;

	boost::shared_ptr<XEXIFValues> ManufactureEXIFValuesFromSelf() const;
	std::string GetEXIFStatusString() const;

	static unsigned short const kMakeTag = 271;
	static unsigned short const kModelTag = 272;
	static unsigned short const kFNumberTag = 33437;
	static unsigned short const kApertureValueTag = 37378;
	static unsigned short const kFocalPlaneXResolutionTag = 41486;
	static unsigned short const kFocalPlaneResolutionUnitTag = 41488;

private:
	void ReadValues(XEXIFReader const& reader);

	bool _hasEXIF;
	bool _hasStoksethParameters;
	bool _hasFNumber;
	bool _hasApertureValue;
	bool _hasPixelSize;
	float _fNumber;
	float _pixelSizeX;
	boost::shared_ptr<std::string> _make;
	boost::shared_ptr<std::string> _model;
};
