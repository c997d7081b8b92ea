#pragma once

#include <string>
#include <vector>

#include "XDialogItem.h"
#include "XMathVector.h"
#include "XPSPluginDialogWithBeforeProxy.h"

class XParametersThatCanProvideOTFInformation;

// The camera form of the filter dialogs whose filters model a lens (focus
// correction, lens blur): pop-up lists of camera makers, models and
// f-numbers, the on/off state of the camera model, a line telling the user
// what is known and what is wanted, and the camera the image's EXIF block
// suggests.
//
// The form edits the user camera selection of the dialog's own parameter set,
// which must provide OTF information (anything else fails an assertion at the
// first camera operation). A change of maker or model is remembered as the
// last-used camera at once, also when the dialog is then cancelled; the
// f-number is not remembered.
//
// Where EXIF gives the pixel size, the maker and model lists show "From EXIF"
// and stay disabled. An f-number EXIF suggests joins the f-number list in its
// numeric place and is applied; it stays shown while no model is chosen, and
// the f-number list is enabled only once there is a model. The camera model is
// "on" exactly when the parameters hand out the diffraction model, so the text
// never says "on" while the disc model is used.
//
// F-number texts are read as numbers in the C locale, whatever the process
// locale. The product dialog sets the form up after the filter dialog's own
// initialisation and routes its list commands ('MAKE', 'MODL', 'LENS') to
// ListItemClicked; errors of the parameters' EXIF queries pass through.
class XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection : public XPSPluginDialogWithBeforeProxy
{
public:
	enum XCameraFormItem {
		kTessaryOnOffText = 200,
		kStateText = 201,
		kManufacturerLabel = 202,
		kManufacturerList = 203,
		kModelLabel = 204,
		kModelList = 205,
		kFStopList = 206,
		kFStopLabel = 207,
		kCameraText = 208
	};

	explicit XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(XWindowLimits const& limits);
	~XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection() override;

	// The dialog's parameter set.
	XParametersThatCanProvideOTFInformation& GetOTFParameters();
	XParametersThatCanProvideOTFInformation const& GetOTFParameters() const;

	// Binds the form's items on the dialog's window and fills them from the
	// parameters and the EXIF values.
	void FinishCameraSelectionInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer);
	// Applies the choice in list 203, 205 or 206 and brings the form up to date;
	// false (and nothing done) for any other item.
	bool ListItemClicked(int item);

	void SelectedCameraManufacturerChanged(std::string const& maker);
	void SelectedCameraModelChanged(std::string const& model);
	// "Select..." (or any text that is no positive number) clears the f-number.
	void SelectedFStopChanged(std::string const& text);

	// Whether the previews use the camera model (the diffraction OTF).
	bool IsUsingTessary() const;
	std::string GetTextForTessaryOnOff() const;
	void UpdateCameraSelectionInfo();

	// Adds the text when it is not listed yet, keeping the list in numeric order.
	static void AddToFStopList(std::vector<std::string>& list, std::string const& text);

protected:
	void SetUpCameraListItemsAndEnableOrDisable();
	void SetUpFStopListItemsAndEnableOrDisable();
	void SynchroniseCameraManufacturerAndModelAndFStopSelectionsWithParameters();
	void EnableOrDisableFStopList();

private:
	// The f-number EXIF suggests as listed; empty when there is none.
	std::string GetSuggestedFStopFromEXIF() const;

	XDialogList _manufacturerList;
	XDialogList _modelList;
	XDialogList _fStopList;
	XDialogItem _manufacturerLabel;
	XDialogItem _modelLabel;
	XDialogItem _fStopLabel;
};

// The order of the f-number list: true when the first text reads as a smaller
// number than the second (C locale; a text that is no number reads as 0, so
// "Select..." comes first).
bool sortFunctionForString(std::string const& first, std::string const& second);
