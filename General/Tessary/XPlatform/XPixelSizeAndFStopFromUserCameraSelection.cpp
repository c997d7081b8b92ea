/*
 * Keeps the user's chosen maker and model, and two value holders: one for the chosen camera's
 * pixel size and one for the f-number. Every change of maker or model is first reported to the
 * process-wide known-camera collection. The pixel size is then looked up again in that collection.
 * The holders are shared pointers handed out to callers, and each set broadcasts to their
 * listeners, so views watching the pixel size holder follow every selection change. The static
 * helpers pass straight through to the same collection.
 */
#include "XPixelSizeAndFStopFromUserCameraSelection.h"

#include "XKnownCameraCollection.h"

XPixelSizeAndFStopFromUserCameraSelection::XPixelSizeAndFStopFromUserCameraSelection()
	: XPixelSizeAndFStopFromUserCameraSelection(GetCameraCollection().GetDefaultManufacturer(),
												GetCameraCollection().GetDefaultModel())
{
}

// Both holders start empty, and their constructors' broadcasts reach nobody; only then is the
// pixel size looked up, so a camera the collection does not know leaves it empty.
XPixelSizeAndFStopFromUserCameraSelection::XPixelSizeAndFStopFromUserCameraSelection(std::string const& maker,
																					 std::string const& model)
	: _maker(maker), _model(model), _pixelSize(new XValueHoldingBox<float>(boost::shared_ptr<float>())),
	  _fStop(new XValueHoldingBox<float>(boost::shared_ptr<float>()))
{
	SetPixelSizeIfPossible();
}

XPixelSizeAndFStopFromUserCameraSelection::XPixelSizeAndFStopFromUserCameraSelection(
	XPixelSizeAndFStopFromUserCameraSelection const& other)
	: XPixelSizeAndFStopFromUserCameraSelection(other._maker, other._model)
{
	// The f-number is copied only when the other selection has one; otherwise the new holder keeps
	// the empty value the delegated constructor gave it.
	boost::shared_ptr<float> const fStop = other.GetFStop();
	if (fStop)
		_fStop->SetValue(*fStop);
}

std::string XPixelSizeAndFStopFromUserCameraSelection::GetSelectedManufacturer() const
{
	return _maker;
}

std::string XPixelSizeAndFStopFromUserCameraSelection::GetSelectedModel() const
{
	return _model;
}

boost::shared_ptr<float> XPixelSizeAndFStopFromUserCameraSelection::GetFStop() const
{
	// The pointer the holder stores is returned, not a copy, so the same float is shared with the
	// holder until the next set replaces it.
	return _fStop->GetValue();
}

boost::shared_ptr<float> XPixelSizeAndFStopFromUserCameraSelection::GetPixelSize() const
{
	return _pixelSize->GetValue();
}

boost::shared_ptr<XValueHoldingBox<float>>
XPixelSizeAndFStopFromUserCameraSelection::GetCameraPixelSizeValueHolder() const
{
	// The holder itself is shared: a listener added to its broadcaster hears every later lookup,
	// and a value set through it changes this selection's pixel size too.
	return _pixelSize;
}

void XPixelSizeAndFStopFromUserCameraSelection::SetFStop(float fStop)
{
	// A NaN fails the comparison, so it clears the f-number just as 0 or a negative value does.
	if (fStop > 0.0f)
		_fStop->SetValue(fStop);
	else
		_fStop->SetValue(boost::shared_ptr<float>());
}

void XPixelSizeAndFStopFromUserCameraSelection::SetManufacturerIndex(std::string const& maker, bool resetModel)
{
	_maker = maker;
	// With the reset, the model becomes the dummy entry before the maker notice goes out. The
	// pixel size is therefore looked up twice, first for the new maker with the dummy model, and
	// listeners hear two broadcasts.
	if (resetModel)
		SetModelIndex(GetDummyModel());
	GetCameraCollection().NotifyThatManufacturerHasChanged(maker);
	SetPixelSizeIfPossible();
}

void XPixelSizeAndFStopFromUserCameraSelection::SetModelIndex(std::string const& model)
{
	_model = model;
	GetCameraCollection().NotifyThatModelHasChanged(model);
	SetPixelSizeIfPossible();
}

void XPixelSizeAndFStopFromUserCameraSelection::SetDefaultModelIndex()
{
	SetModelIndex(GetCameraCollection().GetDefaultModel());
}

void XPixelSizeAndFStopFromUserCameraSelection::SetPixelSizeIfPossible()
{
	boost::shared_ptr<XCameraModelDetails> const details =
		GetCameraCollection().GetCameraDetailsThatMayNotExist(_maker, _model);
	if (details)
		_pixelSize->SetValue(details->GetPixelSize());
	else
		_pixelSize->SetValue(boost::shared_ptr<float>());
}

XKnownCameraCollection& XPixelSizeAndFStopFromUserCameraSelection::GetCameraCollection()
{
	return XKnownCameraCollection::GetInstance();
}

bool XPixelSizeAndFStopFromUserCameraSelection::CameraProfilesLoadedSuccessfully()
{
	return GetCameraCollection().KnownCameraListWasLoadedSuccessfully();
}

bool XPixelSizeAndFStopFromUserCameraSelection::CameraManufacturerExists(std::string const& maker)
{
	return GetCameraCollection().ManufacturerExists(maker);
}

bool XPixelSizeAndFStopFromUserCameraSelection::CameraModelExistsForManufacturer(std::string const& maker,
																				 std::string const& model)
{
	return GetCameraCollection().ModelExists(maker, model);
}

std::vector<std::string> XPixelSizeAndFStopFromUserCameraSelection::GetCameraManufacturers()
{
	// The collection's list is dereferenced and copied into the returned vector, so later changes
	// to the collection do not reach the caller's copy.
	return *GetCameraCollection().GetManufacturerList();
}

std::vector<std::string>
XPixelSizeAndFStopFromUserCameraSelection::GetCameraModelsForManufacturer(std::string const& maker)
{
	return *GetCameraCollection().GetModelList(maker);
}

std::string XPixelSizeAndFStopFromUserCameraSelection::GetDummyManufacturer()
{
	return XKnownCameraCollection::GetDefaultManufacturerName();
}

std::string XPixelSizeAndFStopFromUserCameraSelection::GetDummyModel()
{
	return XKnownCameraCollection::GetDefaultModelName();
}

std::vector<std::string> const& XPixelSizeAndFStopFromUserCameraSelection::GetCameraFStops()
{
	// The list is built once on the first call, and the reference stays valid for the life of the
	// program; index 0 is the prompt, so only indices from 1 are f-numbers.
	static std::vector<std::string> const fStops = {"Select...", "1.0",  "1.2",  "1.4",  "1.7",  "2.0", "2.4",
													"2.8",       "3.4",  "4.0",  "4.8",  "5.6",  "6.7", "8.0",
													"9.5",       "11.0", "13.0", "16.0", "19.0", "22.0"};
	return fStops;
}
