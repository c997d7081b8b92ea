/*
 * Keeps the camera form and the user camera selection in step. A list command first changes the
 * selection in the dialog's parameters; the lists are then set back from that selection, the
 * f-number list is enabled or disabled, and the Tessary and state texts are refreshed. Setup binds
 * the labels, fills the camera lists, then fills the f-number list, which may apply an EXIF
 * suggestion, before the same synchronisation runs. F-number texts go through ReadFStop, which
 * also gives the list its order.
 */
#include "XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "XException.h"
#include "XKnownCameraCollection.h"
#include "XParametersThatCanProvideOTFInformation.h"
#include "XPixelSizeAndFStopFromUserCameraSelection.h"

namespace
{
	// Listed twice in each camera list, and the second entry is the one selected.
	char const kFromEXIF[] = "From EXIF";

	// The text's leading number in the C locale, as the standard library's
	// decimal conversion reads it; 0 when it does not start with one.
	float ReadFStop(std::string const& text)
	{
		std::istringstream stream(text);
		// Under a process locale with a decimal comma, "5.6" would otherwise read as 5.
		stream.imbue(std::locale::classic());
		double value = 0.0;
		// "Select..." fails here and reads 0; "8 (EXIF)" reads 8.
		if (!(stream >> value))
			return 0.0f;
		return static_cast<float>(value);
	}
}

bool sortFunctionForString(std::string const& first, std::string const& second)
{
	// Texts of equal value, such as "4" and "4.0", compare equal, so stable_sort keeps them in
	// insertion order.
	return ReadFStop(first) < ReadFStop(second);
}

XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(
	XWindowLimits const& limits)
	: XPSPluginDialogWithBeforeProxy(limits)
{
}

XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::~XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection() =
	default;

XParametersThatCanProvideOTFInformation& XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::GetOTFParameters()
{
	XParametersThatCanProvideOTFInformation* const parameters =
		dynamic_cast<XParametersThatCanProvideOTFInformation*>(GetParameters().get());
	XASSERT(parameters != nullptr);
	return *parameters;
}

XParametersThatCanProvideOTFInformation const&
XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::GetOTFParameters() const
{
	// The non-const lookup changes nothing, so the const form reuses it.
	return const_cast<XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection*>(this)->GetOTFParameters();
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::FinishCameraSelectionInitialisation(
	OpaqueWindowPtr*, XMathVector<2, int> const&)
{
	// The arguments are not used; the items are bound on the dialog's own window.
	OpaqueWindowPtr* const window = GetDialogPtr();
	_manufacturerLabel.FinishCreate(window, kManufacturerLabel);
	_modelLabel.FinishCreate(window, kModelLabel);
	_fStopLabel.FinishCreate(window, kFStopLabel);
	SetUpCameraListItemsAndEnableOrDisable();
	SetUpFStopListItemsAndEnableOrDisable();
	// The state line follows the synchronisation, which may make the user
	// camera selection (the last-used camera) and so change what is known.
	SynchroniseCameraManufacturerAndModelAndFStopSelectionsWithParameters();
	UpdateCameraSelectionInfo();
	SetDialogItemText(kTessaryOnOffText, GetTextForTessaryOnOff());
	SetDialogItemText(kCameraText, GetOTFParameters().GetStringRepresentingCamera());
}

// The lists are reselected from the selection afterwards, so what they show is whatever the
// selection holds after the change.
bool XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::ListItemClicked(int item)
{
	switch (item)
	{
		case kManufacturerList:
			SelectedCameraManufacturerChanged(_manufacturerList.GetSelectedItemString());
			break;
		case kModelList:
			SelectedCameraModelChanged(_modelList.GetSelectedItemString());
			break;
		case kFStopList:
			SelectedFStopChanged(_fStopList.GetSelectedItemString());
			break;
		default:
			return false;
	}
	SynchroniseCameraManufacturerAndModelAndFStopSelectionsWithParameters();
	SetDialogItemText(kTessaryOnOffText, GetTextForTessaryOnOff());
	UpdateCameraSelectionInfo();
	return true;
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::SelectedCameraManufacturerChanged(
	std::string const& maker)
{
	GetOTFParameters().GetUserCameraSelection().SetManufacturerIndex(maker, false);
	// A new maker leaves the old model meaningless, so the model becomes the dummy model, which
	// the synchronisation then selects in the rebuilt model list.
	SelectedCameraModelChanged(XPixelSizeAndFStopFromUserCameraSelection::GetDummyModel());
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::SelectedCameraModelChanged(std::string const& model)
{
	GetOTFParameters().GetUserCameraSelection().SetModelIndex(model);
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::SelectedFStopChanged(std::string const& text)
{
	float const fStop = ReadFStop(text);
	// "5.6" sets 5.6; "Select...", "0" or "-2" all set -1.
	GetOTFParameters().GetUserCameraSelection().SetFStop(fStop > 0.0f ? fStop : -1.0f);
}

bool XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::IsUsingTessary() const
{
	return GetOTFParameters().ICanProvideStoksethParameters();
}

std::string XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::GetTextForTessaryOnOff() const
{
	return IsUsingTessary() ? "Tessary: on" : "Tessary: off";
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::UpdateCameraSelectionInfo()
{
	SetDialogItemText(kStateText, GetOTFParameters().GetStringDescribingStateRegardingEXIF(true));
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::AddToFStopList(std::vector<std::string>& list,
																			 std::string const& text)
{
	// Only an exact text match counts as listed: "4.0" is added next to "4".
	if (std::find(list.begin(), list.end(), text) != list.end())
		return;
	list.push_back(text);
	// Adding "5.6" to {"Select...", "4", "8"} gives {"Select...", "4", "5.6", "8"}.
	std::stable_sort(list.begin(), list.end(), sortFunctionForString);
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::SetUpCameraListItemsAndEnableOrDisable()
{
	OpaqueWindowPtr* const window = GetDialogPtr();
	// With the pixel size known from EXIF the camera collection is not consulted at all.
	if (GetOTFParameters().IsExifHasPixelSize())
	{
		std::vector<std::string> const fromEXIF = {kFromEXIF, kFromEXIF};
		_manufacturerList.FinishCreateList(window, kManufacturerList, fromEXIF);
		_modelList.FinishCreateList(window, kModelList, fromEXIF);
		_manufacturerList.SetSelectedItemIndex(1);
		_modelList.SetSelectedItemIndex(1);
		_manufacturerList.Disable();
		_modelList.Disable();
		return;
	}
	XKnownCameraCollection& cameras = XPixelSizeAndFStopFromUserCameraSelection::GetCameraCollection();
	_manufacturerList.FinishCreateList(window, kManufacturerList, *cameras.GetManufacturerList());
	// The model list starts with the models of whichever maker the new list shows selected; the
	// later synchronisation corrects it to the selection's maker.
	_modelList.FinishCreateList(window, kModelList, *cameras.GetModelList(_manufacturerList.GetSelectedItemString()));
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::SetUpFStopListItemsAndEnableOrDisable()
{
	std::vector<std::string> fStops = XPixelSizeAndFStopFromUserCameraSelection::GetCameraFStops();
	std::string const suggested = GetSuggestedFStopFromEXIF();
	// The suggestion is merged in before the list is built, so it can be selected by its text.
	if (!suggested.empty())
		AddToFStopList(fStops, suggested);
	_fStopList.FinishCreateList(GetDialogPtr(), kFStopList, fStops);
	if (suggested.empty())
		_fStopList.SetSelectedItemIndex(0);
	else
	{
		_fStopList.SetSelectedItemString(suggested);
		// Applying the suggestion makes the parameters agree with what the list shows.
		SelectedFStopChanged(suggested);
	}
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::
	SynchroniseCameraManufacturerAndModelAndFStopSelectionsWithParameters()
{
	XParametersThatCanProvideOTFInformation& parameters = GetOTFParameters();
	// In the EXIF pixel-size case the camera lists keep their "From EXIF" entries and only the
	// f-number list is handled.
	if (!parameters.IsExifHasPixelSize())
	{
		XPixelSizeAndFStopFromUserCameraSelection& selection = parameters.GetUserCameraSelection();
		std::string const maker = selection.GetSelectedManufacturer();
		_manufacturerList.SetSelectedItemString(maker);
		// Model names belong to one maker, so the list is rebuilt for that maker before the model
		// is selected in it.
		_modelList.Reset(*XPixelSizeAndFStopFromUserCameraSelection::GetCameraCollection().GetModelList(maker));
		_modelList.SetSelectedItemString(selection.GetSelectedModel());
	}
	EnableOrDisableFStopList();
}

void XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::EnableOrDisableFStopList()
{
	// Index 0 of the model list means no model is chosen.
	if (_modelList.GetSelectedItemIndex() != 0)
	{
		_fStopList.Enable();
		return;
	}
	// Without a model the list shows what EXIF suggests, and the selection
	// takes it too, so that list and selection never disagree.
	std::string const suggested = GetSuggestedFStopFromEXIF();
	if (!suggested.empty())
	{
		_fStopList.SetSelectedItemString(suggested);
		SelectedFStopChanged(suggested);
	}
	_fStopList.Disable();
}

std::string XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::GetSuggestedFStopFromEXIF() const
{
	// Empty means none: no f-number in EXIF, no EXIF reader, or no suggestion from it.
	if (!GetOTFParameters().IsExifHasFStop())
		return std::string();
	boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif =
		XParametersThatCanProvideOTFInformation::GetPixelSizeAndFStopFromEXIF();
	boost::shared_ptr<std::string> const suggested =
		exif ? exif->GetSuggestedFStop() : boost::shared_ptr<std::string>();
	return suggested ? *suggested : std::string();
}
