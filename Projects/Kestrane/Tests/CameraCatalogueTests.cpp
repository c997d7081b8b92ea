// The compiled camera catalogue against its data file, and the camera list
// generated from the same file as the known-camera collection reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "XCameraDetails.h"
#include "XException.h"
#include "XKnownCameraCollection.h"

namespace
{

	// The data file's rows of one kind, split at the semicolons.
	std::vector<std::vector<std::string>> ReadRows(std::string const& kind)
	{
		// If the file cannot be opened, no lines are read and every row list comes back empty.
		std::ifstream file(CAMERA_CATALOGUE_DATA);
		std::vector<std::vector<std::string>> rows;
		std::string line;
		while (std::getline(file, line))
		{
			std::vector<std::string> fields;
			std::istringstream split(line);
			// Splitting on ';' keeps empty fields between two semicolons but gives no field after
			// a trailing one.
			for (std::string field; std::getline(split, field, ';');)
				fields.push_back(field);
			// The first field names the row's kind.
			if (!fields.empty() && fields[0] == kind)
				rows.push_back(fields);
		}
		return rows;
	}

	typedef XCameraDetails::XCameraModel Model;
	typedef XCameraDetails::XCameraManufacturer Maker;
}

TEST(CameraCatalogue, EveryRowOfTheDataFileIsInTheTables)
{
	std::vector<std::vector<std::string>> const makers = ReadRows("maker");
	std::vector<std::vector<std::string>> const models = ReadRows("model");
	ASSERT_EQ(13u, makers.size());
	ASSERT_EQ(66u, models.size());
	for (std::vector<std::string> const& row : makers)
		EXPECT_EQ(row[2], XCameraDetails::GetCameraManufacturerName(static_cast<Maker>(std::stoi(row[1]))));
	for (std::vector<std::string> const& row : models)
	{
		XCameraDetails::XCameraModelDetails const details =
			XCameraDetails::GetCameraDetails(static_cast<Model>(std::stoi(row[1])));
		// Field 2 of a model row indexes the maker rows by their position in the file. Fields 3 to
		// 5 are the model name and pixel width and height.
		EXPECT_EQ(makers[std::stoul(row[2])][2], details.maker) << row[3];
		EXPECT_EQ(row[3], details.model);
		// Exact float equality: parsing the file's text must give the same value as the compiled
		// constant.
		EXPECT_EQ(std::stof(row[4]), details.pixelWidth) << row[3];
		EXPECT_EQ(std::stof(row[5]), details.pixelHeight) << row[3];
	}
	// The map has one entry for each model row.
	EXPECT_EQ(66u, XCameraDetails::GetModelToDetailsMap().size());
}

TEST(CameraCatalogue, ModelListsStartWithTheUnlistedModelAndFollowTheCodes)
{
	std::vector<Maker> const makers = XCameraDetails::GetManufacturers();
	ASSERT_EQ(13u, makers.size());
	// A second call returns the same list.
	EXPECT_EQ(makers, XCameraDetails::GetManufacturers());
	std::size_t listed = 0;
	for (Maker const maker : makers)
	{
		std::vector<Model> const models = XCameraDetails::GetCameraModels(maker);
		ASSERT_FALSE(models.empty());
		// Every maker's list begins with model code 0.
		EXPECT_EQ(0, models[0]);
		for (std::size_t i = 1; i < models.size(); ++i)
		{
			// Model codes rise strictly within each maker's list.
			EXPECT_LT(models[i - 1], models[i]);
			EXPECT_EQ(XCameraDetails::GetCameraManufacturerName(maker),
					  XCameraDetails::GetCameraDetails(models[i]).maker);
		}
		listed += models.size() - 1;
	}
	// The total leaves out each list's leading code 0.
	EXPECT_EQ(65u, listed);

	EXPECT_EQ(std::vector<std::string>{"Unknown/Not Listed"},
			  XCameraDetails::GetCameraModelsNames(static_cast<Maker>(0)));
	// Maker 1's list holds 17 models plus the leading code 0.
	EXPECT_EQ(18u, XCameraDetails::GetCameraModels(static_cast<Maker>(1)).size());
	std::vector<std::string> const nikon = XCameraDetails::GetCameraModelsNames(static_cast<Maker>(8));
	ASSERT_EQ(19u, nikon.size());
	EXPECT_EQ("Unknown/Not Listed", nikon.front());
	// The list ends at its highest code, so this is the last model.
	EXPECT_EQ("COOLPIX 8700", nikon.back());
	std::vector<std::string> const names = XCameraDetails::GetCameraManufacturersNames();
	ASSERT_EQ(13u, names.size());
	EXPECT_EQ("Sony", names[12]);
}

TEST(CameraCatalogue, NamesSizesAndCodesOutsideTheTables)
{
	EXPECT_EQ("Sony", XCameraDetails::GetCameraManufacturerName(static_cast<Maker>(12)));
	EXPECT_EQ("Unknown/Not Listed", XCameraDetails::GetCameraManufacturerName(static_cast<Maker>(0)));
	// The name map gives a fallback string for code 13, whereas the named lookup on the next line
	// throws.
	EXPECT_EQ("Unknown Camera", XCameraDetails().GetManufacturersNameMap().GetString(13));
	EXPECT_THROW(XCameraDetails::GetCameraManufacturerName(static_cast<Maker>(13)), XAssertionFailedException);
	// Code 66, one past the table, and the end-of-list marker are both rejected.
	EXPECT_THROW(XCameraDetails::GetCameraModelName(static_cast<Model>(66)), XAssertionFailedException);
	EXPECT_THROW(XCameraDetails::GetCameraModelName(XCameraDetails::kEndOfCameraModelList), XAssertionFailedException);

	// The name is expected exactly as stored, leading "k" included.
	EXPECT_EQ("kPhotosmart 935", XCameraDetails::GetCameraModelName(static_cast<Model>(23)));
	XCameraDetails::XCameraModelDetails const placeholder = XCameraDetails::GetCameraDetails(static_cast<Model>(0));
	EXPECT_EQ("Unknown/Not Listed", placeholder.maker);
	EXPECT_EQ(0.0f, placeholder.pixelWidth);
	for (auto const& entry : XCameraDetails::GetModelToDetailsMap())
	{
		bool const unequal = entry.second.pixelWidth != entry.second.pixelHeight;
		// Only models 5 through 7 have different pixel width and height.
		EXPECT_EQ(entry.first >= 5 && entry.first <= 7, unequal) << entry.second.model;
	}
	EXPECT_EQ(7.375261e-6f, XCameraDetails::GetCameraDetails(static_cast<Model>(5)).pixelWidth);
	EXPECT_EQ(7.379394e-6f, XCameraDetails::GetCameraDetails(static_cast<Model>(5)).pixelHeight);
}

// The shipped list holds every listed model under its maker with the
// catalogue's sizes, and nothing of the placeholder.
TEST(CameraCatalogue, TheShippedCameraListReadsAsTheCatalogue)
{
	// The second string is left empty.
	XKnownCameraCollection const list(boost::shared_ptr<std::string>(new std::string(CAMERA_DETAILS_XML)),
									  boost::shared_ptr<std::string>());
	ASSERT_TRUE(list.KnownCameraListWasLoadedSuccessfully());
	EXPECT_EQ(13u, list.GetManufacturerList()->size()); // the dummy and 12 makers
	// The placeholder maker name is not among the makers in the list.
	EXPECT_FALSE(list.ManufacturerExists("Unknown/Not Listed"));
	for (auto const& entry : XCameraDetails::GetModelToDetailsMap())
	{
		// Skips the placeholder model, code 0.
		if (entry.first == 0)
			continue;
		boost::shared_ptr<XCameraModelDetails> const details =
			list.GetCameraDetailsThatMayNotExist(entry.second.maker, entry.second.model);
		ASSERT_TRUE(details) << entry.second.model;
		// Index 0 of the pixel sizes is the width and index 1 the height.
		EXPECT_EQ(entry.second.pixelWidth, details->GetPixelSizes()[0]);
		EXPECT_EQ(entry.second.pixelHeight, details->GetPixelSizes()[1]);
	}
}
