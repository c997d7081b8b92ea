#include "XKnownCameraCollection.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>

#include <tinyxml.h>

#include "XDialogUtils.h"
#include "XException.h"
#include "XPathRepresentation.h"
#include "XPersistantDataReaderWriterUsingFile.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"
#include "XPixelSizeAndFStop.h"
#include "XSharedStrings.h"

boost::shared_ptr<XKnownCameraCollection> XKnownCameraCollection::instance;

namespace
{
	boost::shared_ptr<std::string> GetPathIfFileExists(XPathRepresentation::XRecognizedSpecialLocations location)
	{
		try
		{
			std::string const name = XKnownCameraCollection::GetCameraFilename();
			if (!XPersistantDataReaderWriterUsingFile::IsInStorage(name, location))
				return boost::shared_ptr<std::string>();
			boost::shared_ptr<XPathRepresentation> const path =
				XPathRepresentation::ManufactureForReadAtRecognizedLocationWithFileName(location, name);
			if (!path)
				return boost::shared_ptr<std::string>();
			return boost::shared_ptr<std::string>(new std::string(path->GetFullPathForSTDIOFunction()));
		}
		catch (XException const&)
		{
			return boost::shared_ptr<std::string>();
		}
	}

	// The text of an element, or null when it has none.
	char const* GetText(TiXmlElement const* element)
	{
		if (element == nullptr)
			return nullptr;
		char const* text = element->GetText();
		return text != nullptr && *text != '\0' ? text : nullptr;
	}
}

XCameraModelDetails::XCameraModelDetails(std::string const& maker, std::string const& model, float width, float height)
	: _maker(maker), _model(model)
{
	_pixelSize[0] = width;
	_pixelSize[1] = height;
}

std::string const& XCameraModelDetails::GetManufacturer() const
{
	return _maker;
}

std::string const& XCameraModelDetails::GetModel() const
{
	return _model;
}

float XCameraModelDetails::GetPixelSize() const
{
	return _pixelSize[0];
}

XMathVector<2, float> const& XCameraModelDetails::GetPixelSizes() const
{
	return _pixelSize;
}

bool ParsePixelSize(char const* text, float& metres)
{
	if (text == nullptr)
		return false;
	char const* begin = text;
	char const* end = text + std::strlen(text);
	while (begin < end && std::strchr(" \t\r\n", *begin) != nullptr)
		++begin;
	while (end > begin && std::strchr(" \t\r\n", end[-1]) != nullptr)
		--end;
	double value = 0.0;
	std::from_chars_result const parsed = std::from_chars(begin, end, value);
	if (parsed.ec != std::errc() || parsed.ptr != end || !XPixelSizeAndFStop::IsPlausiblePixelSize(value))
		return false;
	metres = static_cast<float>(value);
	return true;
}

XKnownCameraCollection& XKnownCameraCollection::GetInstance()
{
	if (!instance)
	{
		boost::shared_ptr<std::string> first = GetPathIfFileExists(XPathRepresentation::kCommonSettingsFolder);
		boost::shared_ptr<std::string> second = GetPathIfFileExists(XPathRepresentation::kBundleResourcesFolder);
		if (!first)
			first.swap(second);
		instance.reset(new XKnownCameraCollection(first, second));
	}
	return *instance;
}

void XKnownCameraCollection::ForgetInstance()
{
	instance.reset();
}

XKnownCameraCollection::XKnownCameraCollection(boost::shared_ptr<std::string> const& firstPath,
											   boost::shared_ptr<std::string> const& secondPath)
	: _loaded(false)
{
	AddDefaultsToMap();
	if (firstPath)
		XMLFileLoadedAndParsedOK(*firstPath);
	// A list that fails to load, or yields no maker (the blank list made on
	// request, say), gives way to the second one.
	if (!_loaded && secondPath)
		XMLFileLoadedAndParsedOK(*secondPath);
}

void XKnownCameraCollection::AddDefaultsToMap()
{
	_makers[GetDefaultManufacturerName()] = std::vector<std::string>(1, GetDefaultModelName());
}

bool XKnownCameraCollection::XMLFileLoadedAndParsedOK(std::string const& path)
{
	TiXmlDocument document;
	if (!document.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING))
		return false;
	ParseXML(&document);
	return true;
}

void XKnownCameraCollection::ParseXML(TiXmlDocument* document)
{
	std::size_t const makersBefore = _makers.size();
	TiXmlNode const* node = document->FirstChild("manufacturer");
	while (node != nullptr && node->ToElement() == nullptr)
		node = node->NextSibling("manufacturer");
	for (; node != nullptr; node = node->NextSibling())
		if (TiXmlElement const* record = node->ToElement())
			ReadMakerRecord(*record);
	_loaded = _loaded || _makers.size() > makersBefore;
}

void XKnownCameraCollection::ReadMakerRecord(TiXmlElement const& record)
{
	char const* const makerText = GetText(record.FirstChildElement("name"));
	if (makerText == nullptr)
		return;
	std::string const maker(makerText);
	if (maker == GetDefaultManufacturerName())
		return;
	for (TiXmlElement const* camera = record.FirstChildElement("camera"); camera != nullptr;
		 camera = camera->NextSiblingElement())
	{
		TiXmlElement const* const modelElement = camera->FirstChildElement();
		char const* const modelText = GetText(modelElement);
		if (modelText == nullptr)
			continue;
		TiXmlElement const* const widthElement = modelElement->NextSiblingElement();
		float width = 0.0f;
		if (widthElement == nullptr || !ParsePixelSize(widthElement->GetText(), width))
			continue;
		TiXmlElement const* const heightElement = widthElement->NextSiblingElement();
		float height = width;
		if (heightElement != nullptr && !ParsePixelSize(heightElement->GetText(), height))
			continue;
		std::string const model(modelText);
		std::map<std::string, std::vector<std::string>>::iterator makerEntry = _makers.find(maker);
		if (makerEntry == _makers.end())
			makerEntry =
				_makers.insert(std::make_pair(maker, std::vector<std::string>(1, GetDefaultModelName()))).first;
		makerEntry->second.push_back(model);
		_models.insert(std::make_pair(XMakerAndModel(maker, model), XCameraModelDetails(maker, model, width, height)));
	}
}

bool XKnownCameraCollection::KnownCameraListWasLoadedSuccessfully() const
{
	return _loaded;
}

boost::shared_ptr<std::vector<std::string>> XKnownCameraCollection::GetManufacturerList() const
{
	boost::shared_ptr<std::vector<std::string>> const list(new std::vector<std::string>);
	for (auto const& maker : _makers)
		list->push_back(maker.first);
	return list;
}

boost::shared_ptr<std::vector<std::string>> XKnownCameraCollection::GetModelList(std::string const& maker) const
{
	auto const found = _makers.find(maker);
	XASSERT(found != _makers.end());
	return boost::shared_ptr<std::vector<std::string>>(new std::vector<std::string>(found->second));
}

bool XKnownCameraCollection::ManufacturerExists(std::string const& maker) const
{
	return _makers.count(maker) != 0;
}

bool XKnownCameraCollection::ModelExists(std::string const& maker, std::string const& model) const
{
	auto const found = _makers.find(maker);
	return found != _makers.end() &&
		   std::find(found->second.begin(), found->second.end(), model) != found->second.end();
}

boost::shared_ptr<XCameraModelDetails>
XKnownCameraCollection::GetCameraDetailsThatMayNotExist(std::string const& maker, std::string const& model) const
{
	auto const found = _models.find(XMakerAndModel(maker, model));
	if (found == _models.end())
		return boost::shared_ptr<XCameraModelDetails>();
	return boost::shared_ptr<XCameraModelDetails>(new XCameraModelDetails(found->second));
}

boost::shared_ptr<XCameraModelDetails> XKnownCameraCollection::GetCameraDetails(std::string const& maker,
																				std::string const& model) const
{
	boost::shared_ptr<XCameraModelDetails> const details = GetCameraDetailsThatMayNotExist(maker, model);
	XASSERT(details);
	return details;
}

std::string XKnownCameraCollection::GetDefaultManufacturer() const
{
	boost::shared_ptr<std::string> const last = XLastUsedCameraModel::GetLastUsedManufacturer();
	return last && ManufacturerExists(*last) ? *last : GetDefaultManufacturerName();
}

std::string XKnownCameraCollection::GetDefaultModel() const
{
	boost::shared_ptr<std::string> const last = XLastUsedCameraModel::GetLastUsedModel();
	return last && ModelExists(GetDefaultManufacturer(), *last) ? *last : GetDefaultModelName();
}

bool XKnownCameraCollection::NotifyThatManufacturerHasChanged(std::string const& maker)
{
	if (maker == GetDefaultManufacturerName())
		return false;
	XLastUsedCameraModel::SetLastUsedManufacturer(maker);
	XLastUsedCameraModel::SetLastUsedModel(GetDefaultModelName());
	return true;
}

bool XKnownCameraCollection::NotifyThatModelHasChanged(std::string const& model)
{
	if (model == GetDefaultModelName())
		return false;
	XLastUsedCameraModel::SetLastUsedModel(model);
	return true;
}

bool XKnownCameraCollection::CameraDetailsFileCouldNotBeFound()
{
	bool const yes = XDialogUtils::ShowWarningYesNoBox(
		XSharedStrings::GetErrorStringFromMap(XSharedStrings::kCameraInformationFileNotFound),
		"Camera profiles not found");
	if (yes)
	{
		try
		{
			boost::shared_ptr<XPathRepresentation> const path =
				XPathRepresentation::ManufactureForWriteAtRecognizedLocationWithFileName(
					XPathRepresentation::kCommonSettingsFolder, GetCameraFilename());
			if (path)
				std::ofstream(path->GetFullPathForSTDIOFunction(), std::ios::binary | std::ios::trunc)
					<< "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
		}
		catch (XException const&)
		{
		}
	}
	return yes;
}

std::string XKnownCameraCollection::GetDefaultManufacturerName()
{
	return " Manufacturer...";
}

std::string XKnownCameraCollection::GetDefaultModelName()
{
	return " Model...";
}

std::string XKnownCameraCollection::GetCameraFilename()
{
	return "cameradetails.xml";
}
