#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "XMathVector.h"

class TiXmlDocument;
class TiXmlElement;

// One camera of the camera list: maker, model and the pixel size (width,
// height) in metres.
class XCameraModelDetails
{
public:
	XCameraModelDetails(std::string const& maker, std::string const& model, float width, float height);

	std::string const& GetManufacturer() const;
	std::string const& GetModel() const;
	// The width.
	float GetPixelSize() const;
	XMathVector<2, float> const& GetPixelSizes() const;

private:
	std::string _maker;
	std::string _model;
	XMathVector<2, float> _pixelSize;
};

// The known cameras, read once per process from the camera list file
// "cameradetails.xml": the user's own file in the common settings folder
// first, else the one shipped in the bundle's resources.
//
// The file holds, after its declaration, top-level elements: the first one
// named "manufacturer" and every element after it is a maker record with a
// "name" child and, from its first "camera" child on, camera records; a camera
// record's first child element names the model, the next holds the pixel
// width and the one after that, when there is one, the height (metres, C
// number format). The file comes from outside: a record that lacks a part, has
// an empty name or a size that is not a plausible pixel size is passed over,
// and a file that yields no maker is as good as no file. Anything but a regular
// file counts as no file; a file that is not XML, is larger than a camera list
// can be (4 MiB) or nests deeper than one does (64 levels) is passed over with
// one warning. Models are known by maker and model together.
class XKnownCameraCollection
{
public:
	typedef std::pair<std::string, std::string> XMakerAndModel;

	static XKnownCameraCollection& GetInstance();
	// Drops the collection, so that the next GetInstance reads the file again.
	static void ForgetInstance();

	// Reads the first path, and the second when the first gives no maker.
	XKnownCameraCollection(boost::shared_ptr<std::string> const& firstPath,
						   boost::shared_ptr<std::string> const& secondPath);

	void AddDefaultsToMap();
	// Loads and reads the file; true when it loaded, whatever it held.
	bool XMLFileLoadedAndParsedOK(std::string const& path);
	// The same, with why the file could not be loaded (empty when it was).
	std::string LoadAndParse(std::string const& path);
	void ParseXML(TiXmlDocument* document);

	// Whether a list with at least one maker was read.
	bool KnownCameraListWasLoadedSuccessfully() const;
	// The dummy maker first, then the makers in byte order.
	boost::shared_ptr<std::vector<std::string>> GetManufacturerList() const;
	// The dummy model first, then the maker's models in file order; the maker
	// must exist.
	boost::shared_ptr<std::vector<std::string>> GetModelList(std::string const& maker) const;
	bool ManufacturerExists(std::string const& maker) const;
	bool ModelExists(std::string const& maker, std::string const& model) const;
	// Empty when the camera is not known.
	boost::shared_ptr<XCameraModelDetails> GetCameraDetailsThatMayNotExist(std::string const& maker,
																		   std::string const& model) const;
	// The camera must be known.
	boost::shared_ptr<XCameraModelDetails> GetCameraDetails(std::string const& maker, std::string const& model) const;

	// The last-used maker when it is known, else the dummy maker.
	std::string GetDefaultManufacturer() const;
	// The last-used model when the default maker has it, else the dummy model.
	std::string GetDefaultModel() const;
	// Remembers a maker other than the dummy, with the dummy model; true when
	// it stored.
	bool NotifyThatManufacturerHasChanged(std::string const& maker);
	bool NotifyThatModelHasChanged(std::string const& model);

	// Asks whether a blank list should be made, and makes it on yes.
	static bool CameraDetailsFileCouldNotBeFound();

	static std::string GetDefaultManufacturerName();
	static std::string GetDefaultModelName();
	static std::string GetCameraFilename();

private:
	void ReadMakerRecord(TiXmlElement const& record);

	std::map<std::string, std::vector<std::string>> _makers;
	std::map<XMakerAndModel, XCameraModelDetails> _models;
	bool _loaded;

	static boost::shared_ptr<XKnownCameraCollection> instance;
};

// A pixel size read from text in the C number format: the whole text (blanks
// around it allowed) must be a plausible pixel size; false otherwise.
bool ParsePixelSize(char const* text, float& metres);
