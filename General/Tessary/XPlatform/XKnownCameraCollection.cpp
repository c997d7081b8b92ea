#include "XKnownCameraCollection.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/algorithm/string/replace.hpp>

#include <tinyxml.h>

#include "XDialogUtils.h"
#include "XException.h"
#include "XPathRepresentation.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"
#include "XPixelSizeAndFStop.h"
#include "XSharedStrings.h"

boost::shared_ptr<XKnownCameraCollection> XKnownCameraCollection::instance;

namespace
{
	// A list larger than this is not a camera list (the shipped one holds a few KB).
	std::size_t const kLargestList = std::size_t(4) << 20;
	// Elements nested deeper are not a camera list (it nests three deep); the XML
	// reader descends once per level and would run out of stack far below a
	// list's size limit.
	int const kDeepestNesting = 64;

	// Anything but a regular file (a folder, a pipe, a device) counts as no list at all.
	bool IsRegularFile(std::string const& path)
	{
		struct stat status;
		return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
	}

	// The list's path at the location when a regular file of its name is there.
	boost::shared_ptr<std::string> GetPathIfFileExists(XPathRepresentation::XRecognizedSpecialLocations location)
	{
		try
		{
			boost::shared_ptr<XPathRepresentation> const path =
				XPathRepresentation::ManufactureAtRecognizedLocationWithFileName(
					location, XKnownCameraCollection::GetCameraFilename());
			if (!path || !IsRegularFile(path->GetFullPathForSTDIOFunction()))
				return boost::shared_ptr<std::string>();
			return boost::shared_ptr<std::string>(new std::string(path->GetFullPathForSTDIOFunction()));
		}
		catch (XException const&)
		{
			return boost::shared_ptr<std::string>();
		}
	}

	// The deepest nesting of elements in an XML text, counted without parsing it: every
	// start tag opens a level, every end tag closes one, and comments, CDATA sections,
	// declarations and quoted attribute values are passed over. A text that is not
	// well-formed may count deeper than a parser would read, never shallower.
	int GetNestingDepth(std::string const& text)
	{
		int depth = 0;
		int deepest = 0;
		std::size_t at = 0;
		auto const skipPast = [&text, &at](char const* end) {
			std::size_t const found = text.find(end, at);
			at = found == std::string::npos ? text.size() : found + std::strlen(end);
		};
		while ((at = text.find('<', at)) != std::string::npos)
		{
			if (text.compare(at, 4, "<!--") == 0)
				skipPast("-->");
			else if (text.compare(at, 9, "<![CDATA[") == 0)
				skipPast("]]>");
			else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0)
				skipPast(">");
			else if (text.compare(at, 2, "</") == 0)
			{
				depth = std::max(depth - 1, 0);
				skipPast(">");
			}
			else
			{
				// A start tag: to its end, past quoted values; "/>" closes it again.
				char quote = 0;
				std::size_t end = at + 1;
				for (; end < text.size() && (quote != 0 || text[end] != '>'); ++end)
					if (quote == 0 && (text[end] == '"' || text[end] == '\''))
						quote = text[end];
					else if (quote != 0 && text[end] == quote)
						quote = 0;
				bool const empty = end < text.size() && text[end - 1] == '/';
				deepest = std::max(deepest, ++depth);
				if (empty)
					--depth;
				at = end;
			}
		}
		return deepest;
	}

	// Why a text is not XML at all (random bytes, an image), told before its nesting is
	// counted: it must begin with a tag (after a byte-order mark and blanks) and may hold
	// no control character but tab, line feed and carriage return. Empty otherwise,
	// and for an empty text, which the XML reader names.
	std::string WhyNotXML(std::string const& text)
	{
		std::size_t const start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
		std::size_t const first = text.find_first_not_of(" \t\r\n", start);
		if (first != std::string::npos && text[first] != '<')
			return "it does not begin with a tag";
		for (std::size_t at = 0; at < text.size(); ++at)
		{
			unsigned char const byte = static_cast<unsigned char>(text[at]);
			if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
			{
				char code[8];
				std::snprintf(code, sizeof code, "0x%02X", byte);
				return "byte " + std::to_string(at) + " is the control character " + code;
			}
		}
		return std::string();
	}

	// Why a list file cannot be read as a camera list; empty when its text is in `text`.
	std::string ReadListFile(std::string const& path, std::string& text)
	{
		// Not blocking: a pipe put there meanwhile is not waited for.
		int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
		if (fd < 0)
			return std::string("it cannot be opened (") + std::strerror(errno) + ")";
		struct stat status;
		std::string problem;
		if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
			problem = "it is not a regular file";
		else if (static_cast<std::size_t>(status.st_size) > kLargestList)
			problem = "it is " + std::to_string(status.st_size) + " bytes long, longer than a camera list may be (" +
					  std::to_string(kLargestList >> 20) + " MiB)";
		else
		{
			text.resize(kLargestList + 1);
			std::size_t got = 0;
			ssize_t n = 0;
			while (got < text.size() && (n = ::read(fd, &text[got], text.size() - got)) != 0)
			{
				if (n < 0 && errno == EINTR)
					continue;
				if (n < 0)
				{
					problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
					break;
				}
				got += static_cast<std::size_t>(n);
			}
			text.resize(got);
			if (problem.empty() && got > kLargestList)
				problem = "it is longer than a camera list may be (" + std::to_string(kLargestList >> 20) + " MiB)";
		}
		::close(fd);
		return problem;
	}

	// A damaged list is reported once, with what is read in its place.
	void WarnOfDamagedList(std::string const& path, std::string const& problem, bool otherList)
	{
		try
		{
			XDialogUtils::ShowWarningBox(
				path + " is not read: " + problem + "; " +
					(otherList ? "the camera list shipped with the filter is used instead" : "no camera list is used"),
				"Camera list damaged");
		}
		catch (...)
		{
			// The warning cannot be shown: the list is passed over all the same.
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
	// A list that fails to load (with a warning), or yields no maker (the blank list
	// made on request, say), gives way to the second one.
	if (firstPath && IsRegularFile(*firstPath))
	{
		std::string const problem = LoadAndParse(*firstPath);
		if (!problem.empty())
			WarnOfDamagedList(*firstPath, problem, secondPath && IsRegularFile(*secondPath));
	}
	if (!_loaded && secondPath && IsRegularFile(*secondPath))
	{
		std::string const problem = LoadAndParse(*secondPath);
		if (!problem.empty())
			WarnOfDamagedList(*secondPath, problem, false);
	}
}

void XKnownCameraCollection::AddDefaultsToMap()
{
	_makers[GetDefaultManufacturerName()] = std::vector<std::string>(1, GetDefaultModelName());
}

bool XKnownCameraCollection::XMLFileLoadedAndParsedOK(std::string const& path)
{
	return LoadAndParse(path).empty();
}

std::string XKnownCameraCollection::LoadAndParse(std::string const& path)
{
	std::string text;
	std::string const problem = ReadListFile(path, text);
	if (!problem.empty())
		return problem;
	if (std::string const why = WhyNotXML(text); !why.empty())
		return "it is not XML (" + why + ")";
	if (GetNestingDepth(text) > kDeepestNesting)
		return "its elements nest more than " + std::to_string(kDeepestNesting) + " deep";
	// Line ends as the XML reader's own file loading makes them.
	boost::algorithm::replace_all(text, "\r\n", "\n");
	std::replace(text.begin(), text.end(), '\r', '\n');
	TiXmlDocument document;
	document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
	if (document.Error())
		return std::string("it is not well-formed XML (") + document.ErrorDesc() + ")";
	ParseXML(&document);
	return std::string();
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
