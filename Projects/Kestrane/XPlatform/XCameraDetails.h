#pragma once

#include <map>
#include <string>
#include <vector>

#include "XStringMap.h"

// The camera makers and models compiled into the focus-correction bundle, with
// the size of one sensor pixel of each model. Makers and models are addressed
// by the codes of the two enumerations; the tables are built on first use and
// never change. Codes, names and sizes come from the catalogue's data file
// (XCameraDetails.csv), from which the build generates both the tables and the
// shipped camera list.
//
// A maker code without a name and a model code without a row are failed
// assertions.
class XCameraDetails
{
public:
#include "XCameraDetailsCodes.inc"

	class XCameraModelDetails
	{
	public:
		XCameraModelDetails(std::string const& maker, std::string const& model, float width, float height);

		std::string maker;
		std::string model;
		// Metres.
		float pixelWidth;
		float pixelHeight;
	};

	static void CreateManufacturersMap(XStringMap& map);
	XStringMap GetManufacturersNameMap() const;
	static std::string GetCameraManufacturerName(XCameraManufacturer maker);
	// In code order.
	static std::vector<std::string> GetCameraManufacturersNames();
	static std::vector<XCameraManufacturer> GetManufacturers();

	static std::map<XCameraModel, XCameraModelDetails> CreateDetailsMap();
	static std::map<XCameraModel, XCameraModelDetails> const& GetModelToDetailsMap();
	static std::string GetCameraModelName(XCameraModel model);
	static XCameraModelDetails GetCameraDetails(XCameraModel model);

	static std::map<XCameraManufacturer, std::vector<XCameraModel>> CreateModelsMap();
	// The models of an array, up to its end marker.
	static std::vector<XCameraModel> MakeCameraModelVectorFromArray(XCameraModel const* models);
	static std::map<XCameraManufacturer, std::vector<XCameraModel>> const& GetManufacturerToModelsMap();
	// Model 0 first, then the maker's models in code order.
	static std::vector<XCameraModel> GetCameraModels(XCameraManufacturer maker);
	static std::vector<std::string> GetCameraModelsNames(XCameraManufacturer maker);

private:
	static XStringMap const& GetManufacturerMap();
};
