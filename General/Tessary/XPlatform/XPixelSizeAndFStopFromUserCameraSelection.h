#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "XValueHolder.h"

class XKnownCameraCollection;

// The camera the user chose (maker, model) and the f-number, with the pixel
// size of that camera from the known-camera collection. Changes of maker and
// model are remembered as the last-used camera; the f-number is not.
class XPixelSizeAndFStopFromUserCameraSelection
{
public:
	// The last-used camera when the collection still knows it, else the dummy
	// entries; no f-number.
	XPixelSizeAndFStopFromUserCameraSelection();
	XPixelSizeAndFStopFromUserCameraSelection(std::string const& maker, std::string const& model);
	// Independent holders: the pixel size looked up again, the f-number copied.
	XPixelSizeAndFStopFromUserCameraSelection(XPixelSizeAndFStopFromUserCameraSelection const& other);
	XPixelSizeAndFStopFromUserCameraSelection& operator=(XPixelSizeAndFStopFromUserCameraSelection const&) = delete;

	std::string GetSelectedManufacturer() const;
	std::string GetSelectedModel() const;
	// Empty when there is none.
	boost::shared_ptr<float> GetFStop() const;
	boost::shared_ptr<float> GetPixelSize() const;
	boost::shared_ptr<XValueHoldingBox<float>> GetCameraPixelSizeValueHolder() const;

	// A value above 0 is the f-number; any other value clears it.
	void SetFStop(float fStop);
	// Selects the maker (and the dummy model first when asked to).
	void SetManufacturerIndex(std::string const& maker, bool resetModel);
	void SetModelIndex(std::string const& model);
	void SetDefaultModelIndex();
	// The selected camera's pixel width, or none when the camera is not known.
	void SetPixelSizeIfPossible();

	static XKnownCameraCollection& GetCameraCollection();
	static bool CameraProfilesLoadedSuccessfully();
	static bool CameraManufacturerExists(std::string const& maker);
	static bool CameraModelExistsForManufacturer(std::string const& maker, std::string const& model);
	static std::vector<std::string> GetCameraManufacturers();
	static std::vector<std::string> GetCameraModelsForManufacturer(std::string const& maker);
	static std::string GetDummyManufacturer();
	static std::string GetDummyModel();
	// "Select..." then the f-numbers from 1.0 to 22.0.
	static std::vector<std::string> const& GetCameraFStops();

private:
	std::string _maker;
	std::string _model;
	boost::shared_ptr<XValueHoldingBox<float>> _pixelSize;
	boost::shared_ptr<XValueHoldingBox<float>> _fStop;
};
