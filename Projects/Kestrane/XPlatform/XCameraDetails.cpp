/*
 * Builds the camera catalogue's lookup tables from generated row arrays: maker rows, model rows
 * with pixel sizes, and per-maker model lists closed by an end marker. Each table is a
 * function-local static, built on its first call and shared by all later ones, and the getters
 * return copies or const references. The model-details table looks up maker names through the
 * manufacturer map as it is built, so its first use also builds that map. Every lookup asserts
 * that its code is present.
 */
#include "XCameraDetails.h"

#include "XException.h"

namespace
{
	// One maker code and its display name, as a generated row.
	struct MakerRow
	{
		XCameraDetails::XCameraManufacturer code;
		char const* name;
	};

	// One model code with its maker and the width and height of its sensor pixel.
	struct ModelRow
	{
		XCameraDetails::XCameraModel code;
		XCameraDetails::XCameraManufacturer maker;
		char const* name;
		float width;
		float height;
	};

	// A maker and the models array that belongs to it; the array ends at kEndOfCameraModelList.
	struct ModelList
	{
		XCameraDetails::XCameraManufacturer maker;
		XCameraDetails::XCameraModel const* models;
	};

#include "XCameraDetailsTables.inc"
}

XCameraDetails::XCameraModelDetails::XCameraModelDetails(std::string const& makerName, std::string const& modelName,
														 float width, float height)
	: maker(makerName), model(modelName), pixelWidth(width), pixelHeight(height)
{
}

void XCameraDetails::CreateManufacturersMap(XStringMap& map)
{
	// The default string is what the map gives for codes it does not hold.
	// GetCameraManufacturerName asserts before it could ever be used.
	map.SetDefaultString("Unknown Camera");
	for (MakerRow const& row : kMakerRows)
		map.Add(row.code, row.name);
}

XStringMap const& XCameraDetails::GetManufacturerMap()
{
	// The map is filled once, by CreateManufacturersMap, on the first call.
	static XStringMap const manufacturerMap(&CreateManufacturersMap);
	return manufacturerMap;
}

XStringMap XCameraDetails::GetManufacturersNameMap() const
{
	// Returns a copy of the shared map, not a reference to it.
	return GetManufacturerMap();
}

std::string XCameraDetails::GetCameraManufacturerName(XCameraManufacturer maker)
{
	XASSERT(GetManufacturerMap().HasKey(maker));
	return GetManufacturerMap().GetString(maker);
}

std::vector<std::string> XCameraDetails::GetCameraManufacturersNames()
{
	std::vector<std::string> names;
	for (XCameraManufacturer const maker : GetManufacturers())
		names.push_back(GetCameraManufacturerName(maker));
	return names;
}

std::vector<XCameraDetails::XCameraManufacturer> XCameraDetails::GetManufacturers()
{
	// Codes keep the order of the maker rows.
	static std::vector<XCameraManufacturer> const manufacturers = [] {
		std::vector<XCameraManufacturer> codes;
		for (MakerRow const& row : kMakerRows)
			codes.push_back(row.code);
		return codes;
	}();
	return manufacturers;
}

std::map<XCameraDetails::XCameraModel, XCameraDetails::XCameraModelDetails> XCameraDetails::CreateDetailsMap()
{
	std::map<XCameraModel, XCameraModelDetails> details;
	// insert keeps the first row when a code repeats. Each row's maker must be in the manufacturer
	// map, or the first build fails its assertion.
	for (ModelRow const& row : kModelRows)
		details.insert(std::make_pair(
			row.code, XCameraModelDetails(GetCameraManufacturerName(row.maker), row.name, row.width, row.height)));
	return details;
}

std::map<XCameraDetails::XCameraModel, XCameraDetails::XCameraModelDetails> const&
XCameraDetails::GetModelToDetailsMap()
{
	static std::map<XCameraModel, XCameraModelDetails> const detailsMap = CreateDetailsMap();
	return detailsMap;
}

std::string XCameraDetails::GetCameraModelName(XCameraModel model)
{
	auto const found = GetModelToDetailsMap().find(model);
	XASSERT(found != GetModelToDetailsMap().end());
	return found->second.model;
}

XCameraDetails::XCameraModelDetails XCameraDetails::GetCameraDetails(XCameraModel model)
{
	auto const found = GetModelToDetailsMap().find(model);
	XASSERT(found != GetModelToDetailsMap().end());
	return found->second;
}

std::map<XCameraDetails::XCameraManufacturer, std::vector<XCameraDetails::XCameraModel>>
XCameraDetails::CreateModelsMap()
{
	std::map<XCameraManufacturer, std::vector<XCameraModel>> models;
	for (ModelList const& list : kModelLists)
		models[list.maker] = MakeCameraModelVectorFromArray(list.models);
	return models;
}

std::vector<XCameraDetails::XCameraModel> XCameraDetails::MakeCameraModelVectorFromArray(XCameraModel const* models)
{
	std::vector<XCameraModel> vector;
	// The end marker itself is not copied; an array without it would be read past its end.
	for (; *models != kEndOfCameraModelList; ++models)
		vector.push_back(*models);
	return vector;
}

std::map<XCameraDetails::XCameraManufacturer, std::vector<XCameraDetails::XCameraModel>> const&
XCameraDetails::GetManufacturerToModelsMap()
{
	static std::map<XCameraManufacturer, std::vector<XCameraModel>> const modelsMap = CreateModelsMap();
	return modelsMap;
}

std::vector<XCameraDetails::XCameraModel> XCameraDetails::GetCameraModels(XCameraManufacturer maker)
{
	auto const found = GetManufacturerToModelsMap().find(maker);
	XASSERT(found != GetManufacturerToModelsMap().end());
	// Returns a copy of the maker's list; an unknown maker fails the assertion.
	return found->second;
}

std::vector<std::string> XCameraDetails::GetCameraModelsNames(XCameraManufacturer maker)
{
	std::vector<std::string> names;
	for (XCameraModel const model : GetCameraModels(maker))
		names.push_back(GetCameraModelName(model));
	return names;
}
