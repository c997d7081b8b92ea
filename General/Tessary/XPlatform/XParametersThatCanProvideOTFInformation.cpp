/*
 * Turns a focus adjustment and the camera data known for the running image into OTF parameters for
 * any pyramid level. The diffraction (Stokseth) kind is chosen when the selection holds an
 * f-number, a pixel size is known from EXIF or the selection, and the pixels are large enough at
 * full size; the geometric kind is chosen otherwise. EXIF values are read through the host's data
 * reader at most once per filter call and shared by every instance through one process-wide cache
 * keyed by the call number. Each instance owns its camera selection, which a copy duplicates into
 * a new object rather than sharing, and the class also builds the texts the camera form shows.
 */
#include "XParametersThatCanProvideOTFInformation.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>

#include "XException.h"
#include "XKnownCameraCollection.h"
#include "XPSEXIF.h"
#include "XPSFilterRecordLock.h"
#include "XPSHandleDataReader.h"
#include "XStoksethParametersFromEXIF.h"

float const XParametersThatCanProvideOTFInformation::defaultFocusAdjustment = 1.0f;
XExponentialParameterMap const
	XParametersThatCanProvideOTFInformation::focusAdjustmentExpMap(10.0f, 0.1f,
																   XOTFParameters::kMaximumFocusAdjustmentInSimpleCase);

namespace
{
	// The EXIF values of one call of the entry point.
	struct XEXIFCache
	{
		// Held while the block is read, so threads in one call wait for the first reader and get
		// the same values instead of reading again.
		std::mutex mutex;
		// Needed besides callNumber: a first call numbered 0 would otherwise match the initial
		// number and return the empty values unread.
		bool filled = false;
		unsigned long callNumber = 0;
		// May stay empty after a fill, so a block that could not be read counts as none for the
		// rest of that call and is not retried.
		boost::shared_ptr<XPixelSizeAndFStopFromEXIF> values;
	};

	XEXIFCache& GetEXIFCache()
	{
		// A function-local static, so it is built on first use and its construction is thread-safe
		// under C++11.
		static XEXIFCache cache;
		return cache;
	}

	// The camera as EXIF names it: many makers begin their models' names with
	// their own ("Canon" and "Canon PowerShot SX60 HS"), which is said once.
	std::string CameraName(std::string const& maker, std::string const& model)
	{
		// The cast keeps bytes above 127 from reaching tolower as negative values.
		auto const sameLetter = [](char a, char b) {
			return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
		};
		// The maker must be a case-blind prefix ending at a space or at the end: "Canon" with
		// "Canonet" fails on 'e' and gives "Canon Canonet".
		bool const named = !maker.empty() && model.size() >= maker.size() &&
						   std::equal(maker.begin(), maker.end(), model.begin(), sameLetter) &&
						   (model.size() == maker.size() || model[maker.size()] == ' ');
		return named ? model : maker + " " + model;
	}
}

// The selection is made only when this call's EXIF gives an f-number or a pixel size; outside a
// filter call it stays empty until GetUserCameraSelection.
XParametersThatCanProvideOTFInformation::XParametersThatCanProvideOTFInformation(float focusAdjustment)
	: _focusAdjustment(focusAdjustment),
	  _selection(ManufactureAPixelSizeAndFStopFromCameraSelectionIfNecessaryAndPossible())
{
}

XParametersThatCanProvideOTFInformation::XParametersThatCanProvideOTFInformation(
	XParametersThatCanProvideOTFInformation const& other)
	: XSelfDescriber(other), _focusAdjustment(other._focusAdjustment)
{
	// An empty selection stays empty in the copy.
	if (other._selection)
		_selection.reset(new XPixelSizeAndFStopFromUserCameraSelection(*other._selection));
}

XParametersThatCanProvideOTFInformation::~XParametersThatCanProvideOTFInformation() = default;

boost::shared_ptr<XParametersThatCanProvideOTFInformation>
XParametersThatCanProvideOTFInformation::GetCloneThatCanProvideOTFInfo() const
{
	// Empty when the clone is not of this kind.
	return boost::dynamic_pointer_cast<XParametersThatCanProvideOTFInformation>(GetClone());
}

boost::shared_ptr<XOTFParameters> XParametersThatCanProvideOTFInformation::GetOTFParametersAtLevel0() const
{
	return GetOTFParametersAtLevel(0);
}

boost::shared_ptr<XOTFParameters> XParametersThatCanProvideOTFInformation::GetOTFParametersAtLevel(int level) const
{
	return ICanProvideStoksethParameters() ? GetStoksethOTFParametersAtLevel(level)
										   : GetGeometricOTFParametersAtLevel(level);
}

bool XParametersThatCanProvideOTFInformation::ICanProvideStoksethParameters() const
{
	// The order matters: the check on the right reads the f-number and pixel size through
	// asserting getters, so both must be known to exist first.
	return IsPixelSizeExist() && IsFStopExistFromSelection() && !CameraPixelsAreTooSmallForStokseth();
}

bool XParametersThatCanProvideOTFInformation::CameraPixelsAreTooSmallForStokseth() const
{
	// Level 0 is the full-size image.
	XStoksethOTFParameters const atFullSize(GetFocusAdjustment(), GetFStopFromSelection(), GetPixelSize(), 0);
	// Written so that NaN counts as too small.
	return !(atFullSize.GetMaximumFocusAdjustment() >= 1.0f);
}

bool XParametersThatCanProvideOTFInformation::IsPixelSizeExist() const
{
	return IsExifHasPixelSize() || (_selection && _selection->GetPixelSize());
}

float XParametersThatCanProvideOTFInformation::GetPixelSize() const
{
	// 1.0 survives only when neither source gives a value, which the assert reports; callers check
	// IsPixelSizeExist first.
	float pixelSize = 1.0f;
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	boost::shared_ptr<float> const fromEXIF =
		exif ? exif->GetPixelSizeValueHolder()->GetValue() : boost::shared_ptr<float>();
	boost::shared_ptr<float> const fromSelection = _selection ? _selection->GetPixelSize() : boost::shared_ptr<float>();
	// An EXIF pixel size wins over the selected camera's.
	if (fromEXIF)
		pixelSize = *fromEXIF;
	else if (fromSelection)
		pixelSize = *fromSelection;
	XASSERT(pixelSize != 1.0f);
	return pixelSize;
}

boost::shared_ptr<XOTFParameters>
XParametersThatCanProvideOTFInformation::GetStoksethOTFParametersAtLevel(int level) const
{
	// The f-number comes from the selection only, matching the test in
	// ICanProvideStoksethParameters.
	float const fStop = GetFStopFromSelection();
	float const pixelSize = GetPixelSize();
	return boost::shared_ptr<XOTFParameters>(new XStoksethOTFParameters(GetFocusAdjustment(), fStop, pixelSize, level));
}

boost::shared_ptr<XOTFParameters>
XParametersThatCanProvideOTFInformation::GetGeometricOTFParametersAtLevel(int level) const
{
	return boost::shared_ptr<XOTFParameters>(new XOTFParameters(GetFocusAdjustment(), level));
}

float XParametersThatCanProvideOTFInformation::GetFocusAdjustment() const
{
	// The replacement is stored, so every later read, including GetRawFocusAdjustmentValue, sees
	// 0.1 rather than 0.
	if (_focusAdjustment == 0.0f)
		_focusAdjustment = 0.1f;
	return _focusAdjustment;
}

float XParametersThatCanProvideOTFInformation::GetRawFocusAdjustmentValue() const
{
	return GetFocusAdjustment();
}

void XParametersThatCanProvideOTFInformation::SetFocusAdjustment(float value) const
{
	// A set 0 reads back as 0.01, unlike a constructed 0, which reads back as 0.1.
	_focusAdjustment = value == 0.0f ? 0.01f : value;
}

float XParametersThatCanProvideOTFInformation::GetFocusAdjustmentMappedToDisplayRange() const
{
	return focusAdjustmentExpMap.GetSliderFromParam(GetFocusAdjustment());
}

float XParametersThatCanProvideOTFInformation::GetFocusAdjustmentMappedToDisplayRanget(float value) const
{
	return focusAdjustmentExpMap.GetSliderFromParam(value);
}

float XParametersThatCanProvideOTFInformation::GetFocusAdjustment(float value) const
{
	return GetFocusAdjustmentMappedToDisplayRanget(value);
}

void XParametersThatCanProvideOTFInformation::SetFocusAdjustmentWithValueInMappedDisplayRange(float sliderPosition)
{
	// Goes through SetFocusAdjustment, so a slider position that maps to 0 is still stored as
	// 0.01.
	SetFocusAdjustment(focusAdjustmentExpMap.GetParamFromSlider(sliderPosition));
}

bool XParametersThatCanProvideOTFInformation::HostApplicationSupportsEXIF()
{
	return HostSupportsEXIFHandle();
}

boost::shared_ptr<XDataReader> XParametersThatCanProvideOTFInformation::ManufacturerDataReaderForEXIF()
{
	return XPSHandleDataReader::ManufactureReader();
}

boost::shared_ptr<XPixelSizeAndFStopFromEXIF>
XParametersThatCanProvideOTFInformation::ManufacturerPixelSizeFromEXIFIfPossible()
{
	// Covers an XException while the reader itself is made; the overload catches its own errors.
	try
	{
		return ManufacturerPixelSizeFromEXIFIfPossible(ManufacturerDataReaderForEXIF());
	}
	catch (XException const&)
	{
		return boost::shared_ptr<XPixelSizeAndFStopFromEXIF>();
	}
}

boost::shared_ptr<XPixelSizeAndFStopFromEXIF>
XParametersThatCanProvideOTFInformation::ManufacturerPixelSizeFromEXIFIfPossible(
	boost::shared_ptr<XDataReader> const& reader)
{
	// Camera data are a help, never a reason for a run to fail.
	try
	{
		// Any XException or std::exception from reading or interpreting the block ends in an empty
		// result.
		boost::shared_ptr<XStoksethParametersFromEXIF> const parameters =
			XStoksethParametersFromEXIF::Manufacture(reader);
		return XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(parameters->ManufactureEXIFValuesFromSelf());
	}
	catch (XException const&)
	{
	}
	catch (std::exception const&)
	{
	}
	return boost::shared_ptr<XPixelSizeAndFStopFromEXIF>();
}

boost::shared_ptr<XPixelSizeAndFStopFromEXIF> XParametersThatCanProvideOTFInformation::GetPixelSizeAndFStopFromEXIF()
{
	// Outside a call there is no document: nothing is read and nothing kept.
	if (!XPSFilterRecordLock::HasFilterRecord())
		return boost::shared_ptr<XPixelSizeAndFStopFromEXIF>();
	XEXIFCache& cache = GetEXIFCache();
	std::lock_guard<std::mutex> const lock(cache.mutex);
	// A new call number means a new document: the first access in call 8 rereads even though call
	// 7 filled the cache.
	unsigned long const call = XPSFilterRecordLock::GetCallNumber();
	if (!cache.filled || cache.callNumber != call)
	{
		// Read under the lock, so a thread that waits receives the pointer the first reader
		// stored.
		cache.values = ManufacturerPixelSizeFromEXIFIfPossible();
		cache.callNumber = call;
		cache.filled = true;
	}
	return cache.values;
}

bool XParametersThatCanProvideOTFInformation::IsExifHasFStop() const
{
	// Goes through the per-call cache, so only the first of these checks in a call reads the
	// block.
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	return exif && exif->HaveFStop();
}

bool XParametersThatCanProvideOTFInformation::IsExifHasPixelSize() const
{
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	return exif && exif->HavePixelSize();
}

bool XParametersThatCanProvideOTFInformation::ICanProvideStoksethParametersFromExif() const
{
	return IsExifHasFStop() && IsExifHasPixelSize();
}

boost::shared_ptr<float> XParametersThatCanProvideOTFInformation::GetFStopFromExif() const
{
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	// Callers must have seen EXIF values, for instance through IsExifHasFStop.
	XASSERT(exif);
	return exif->GetFStopValueHolder()->GetValue();
}

boost::shared_ptr<XPixelSizeAndFStopFromUserCameraSelection>
XParametersThatCanProvideOTFInformation::ManufactureAPixelSizeAndFStopFromCameraSelectionIfNecessaryAndPossible()
{
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	if (exif && (exif->HaveFStop() || exif->HavePixelSize()))
		return boost::shared_ptr<XPixelSizeAndFStopFromUserCameraSelection>(
			new XPixelSizeAndFStopFromUserCameraSelection);
	return boost::shared_ptr<XPixelSizeAndFStopFromUserCameraSelection>();
}

XPixelSizeAndFStopFromUserCameraSelection& XParametersThatCanProvideOTFInformation::GetUserCameraSelection()
{
	// Made on demand so that the camera form always has a selection to edit, even without EXIF.
	if (!_selection)
		_selection.reset(new XPixelSizeAndFStopFromUserCameraSelection);
	return *_selection;
}

bool XParametersThatCanProvideOTFInformation::IsFStopExistFromSelection() const
{
	return _selection && _selection->GetFStop();
}

bool XParametersThatCanProvideOTFInformation::IsFStopExist() const
{
	return IsFStopExistFromSelection() || IsExifHasFStop();
}

float XParametersThatCanProvideOTFInformation::GetFStopFromSelection() const
{
	boost::shared_ptr<float> const fStop = _selection ? _selection->GetFStop() : boost::shared_ptr<float>();
	// Callers check IsFStopExistFromSelection first.
	XASSERT(fStop);
	return *fStop;
}

bool XParametersThatCanProvideOTFInformation::NoCameraDetailsCouldBeLoaded() const
{
	// Reports a missing camera list only when there is a selection to fill.
	return _selection && !XPixelSizeAndFStopFromUserCameraSelection::CameraProfilesLoadedSuccessfully();
}

std::string XParametersThatCanProvideOTFInformation::GetStringDescribingStateRegardingEXIF(bool) const
{
	if (!HostApplicationSupportsEXIF())
		return "This host application does not provide access to the information Tessary requires.";
	bool const pixelSize = IsPixelSizeExist();
	bool const fStop = IsFStopExistFromSelection();
	// A too-small pixel is reported before any missing value; when both values exist and the
	// pixels are large enough, the last two lines tell whether the pixel size came from EXIF or
	// from the chosen camera.
	if (pixelSize && fStop && CameraPixelsAreTooSmallForStokseth())
		return "The camera's pixels are too small for Tessary at this f/#: the simple blur model is used.";
	if (!pixelSize && !fStop)
		return "Please enter camera Make, Model and the f/# used:";
	if (!pixelSize)
		return "Please enter camera Make, Model";
	if (!fStop)
		return "Please enter the f/#";
	if (IsExifHasPixelSize())
		return "Please change f/# if necessary";
	return "Please change camera and f/# if necessary";
}

std::string XParametersThatCanProvideOTFInformation::GetStringRepresentingCamera() const
{
	std::string text = "(No camera suggestion from EXIF";
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif = GetPixelSizeAndFStopFromEXIF();
	if (exif)
	{
		boost::shared_ptr<std::string> const maker = exif->GetSuggestedCameraManufacturer();
		boost::shared_ptr<std::string> const model = exif->GetSuggestedCameraModel();
		boost::shared_ptr<std::string> const fStop = exif->GetSuggestedFStop();
		// Without a maker the opening text stays, and an f-number is still appended: "(No camera
		// suggestion from EXIF    f/#: 8)".
		if (maker)
			text = "(EXIF suggests " + (model ? CameraName(*maker, *model) : *maker + " [unknown model]");
		if (fStop)
			text += "    f/#: " + *fStop;
	}
	return text + ")";
}
