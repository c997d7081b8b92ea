#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "XDataReader.h"
#include "XExponentialParameterMap.h"
#include "XOTFParameters.h"
#include "XPixelSizeAndFStopFromEXIF.h"
#include "XPixelSizeAndFStopFromUserCameraSelection.h"
#include "XSelfDescriber.h"

// The base of every parameter set that describes an optical blur: the focus
// adjustment (the blur's strength, 0.1 to 40) and the camera data known for the
// image, from which it hands out OTF parameters for any pyramid level: the
// diffraction kind when a pixel size and the user's f-number are known and the
// camera's pixels are large enough for that model at full size, the simple
// disc kind otherwise.
//
// The camera data come from the image's EXIF block, read once per call of the
// plug-in (per document) and kept for that call only, and from the user's
// camera choice. A block that cannot be read is no block.
class XParametersThatCanProvideOTFInformation : public XSelfDescriber
{
public:
	explicit XParametersThatCanProvideOTFInformation(float focusAdjustment);
	XParametersThatCanProvideOTFInformation(XParametersThatCanProvideOTFInformation const& other);
	XParametersThatCanProvideOTFInformation& operator=(XParametersThatCanProvideOTFInformation const&) = delete;
	~XParametersThatCanProvideOTFInformation() override;

	// The clone, when it is of this kind.
	boost::shared_ptr<XParametersThatCanProvideOTFInformation> GetCloneThatCanProvideOTFInfo() const;

	virtual boost::shared_ptr<XOTFParameters> GetOTFParametersAtLevel0() const;
	virtual boost::shared_ptr<XOTFParameters> GetOTFParametersAtLevel(int level) const;
	virtual bool ICanProvideStoksethParameters() const;
	virtual bool IsPixelSizeExist() const;
	// Metres; the EXIF value first, else the selected camera's.
	virtual float GetPixelSize() const;
	virtual boost::shared_ptr<XOTFParameters> GetStoksethOTFParametersAtLevel(int level) const;
	boost::shared_ptr<XOTFParameters> GetGeometricOTFParametersAtLevel(int level) const;

	// A stored 0 reads as 0.1.
	float GetFocusAdjustment() const;
	float GetRawFocusAdjustmentValue() const;
	// 0 is stored as 0.01.
	void SetFocusAdjustment(float value) const;
	// Slider positions (0 to 1) of the focus adjustment, or of a value.
	float GetFocusAdjustmentMappedToDisplayRange() const;
	float GetFocusAdjustmentMappedToDisplayRanget(float value) const;
	float GetFocusAdjustment(float value) const;
	void SetFocusAdjustmentWithValueInMappedDisplayRange(float sliderPosition);

	static bool HostApplicationSupportsEXIF();
	static boost::shared_ptr<XDataReader> ManufacturerDataReaderForEXIF();
	// The camera values of the host's EXIF block; empty when there are none.
	static boost::shared_ptr<XPixelSizeAndFStopFromEXIF> ManufacturerPixelSizeFromEXIFIfPossible();
	// The same from the given block; empty for a block that cannot be read.
	static boost::shared_ptr<XPixelSizeAndFStopFromEXIF>
	ManufacturerPixelSizeFromEXIFIfPossible(boost::shared_ptr<XDataReader> const& reader);
	// The values of the running call's document, read at its first need;
	// empty outside a filter call.
	static boost::shared_ptr<XPixelSizeAndFStopFromEXIF> GetPixelSizeAndFStopFromEXIF();

	bool IsExifHasFStop() const;
	bool IsExifHasPixelSize() const;
	bool ICanProvideStoksethParametersFromExif() const;
	// Asserts that EXIF values exist; empty when they hold no f-number.
	boost::shared_ptr<float> GetFStopFromExif() const;

	static boost::shared_ptr<XPixelSizeAndFStopFromUserCameraSelection>
	ManufactureAPixelSizeAndFStopFromCameraSelectionIfNecessaryAndPossible();
	XPixelSizeAndFStopFromUserCameraSelection& GetUserCameraSelection();
	bool IsFStopExistFromSelection() const;
	bool IsFStopExist() const;
	float GetFStopFromSelection() const;
	bool NoCameraDetailsCouldBeLoaded() const;

	// What the camera form tells the user about the camera data.
	std::string GetStringDescribingStateRegardingEXIF(bool unused) const;
	std::string GetStringRepresentingCamera() const;

	static float const defaultFocusAdjustment;
	static XExponentialParameterMap const focusAdjustmentExpMap;

private:
	// Whether the diffraction model's largest defocus at full size is below 1
	// for the pixel size and f-number (the pixels are too small for it).
	bool CameraPixelsAreTooSmallForStokseth() const;

	mutable float _focusAdjustment;
	boost::shared_ptr<XPixelSizeAndFStopFromUserCameraSelection> _selection;
};
