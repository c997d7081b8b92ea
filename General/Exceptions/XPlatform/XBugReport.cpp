/*
 * Builds an error report from an exception: its message, the image's size, mode, planes, mask and
 * filter rectangle from the host's filter record, the host, the OS version and RAM.
 * GetEntireErrorString joins these as labelled sections for display. GetReportAddress puts the
 * same parts in the query of the report page's address, which SendErrorReport opens in the
 * browser.
 */
#include "XBugReport.h"

#include <cstdio>

#include "XDialogUtils.h"
#include "XException.h"
#include "XMakerAddresses.h"
#include "XPSFilterRecordLock.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSPlugin.h"
#include "XStringConversions.h"
#include "XSystemInformation.h"
#include "XWebBrowser.h"

namespace
{
	// Sections and lines of the report end with CR LF.
	char const* const kLineEnd = "\r\n";

	std::string Decimal(long value)
	{
		return MakeUnlimitedPrecisionStringFrom(value);
	}
}

XBugReport::XBugReport(XException const& exception) : _errorText(exception.GetErrorString())
{
}

std::string XBugReport::GetExceptionString() const
{
	return _errorText;
}

std::string XBugReport::GetXStringFromImageMode(int mode) const
{
	// The report's readers know its own words: Lab in capitals, and the modes a filter is
	// never run in (bitmap, indexed colour, multichannel, duotone) as unknown.
	switch (mode)
	{
		case kWPModeLab:
			return "8-bit LAB";
		case kWPModeLab16:
			return "16-bit LAB";
		case kWPModeBitmap:
		case kWPModeIndexed:
		case kWPModeMultichannel:
		case kWPModeDuotone:
			return "Uknown type";
		default:
			break;
	}
	// Modes not listed above go by the shared name table; a null name falls back to the same text.
	char const* name = WPModeName(mode);
	return name ? name : "Uknown type";
}

std::string XBugReport::GetHost() const
{
	// Only three host signatures have names; any other gives the unknown-host text.
	switch (GetPSFilterRecord()->hostSignature)
	{
		case WP_FOURCC('8', 'B', 'I', 'M'):
			return "Adobe Photoshop (or Elements)";
		case WP_FOURCC('P', 'S', 'P', '8'):
			return "JASC Paint Shop Pro 8";
		case WP_FOURCC('P', 'S', 'P', '7'):
			return "JASC Paint Shop Pro 7";
		default:
			return "Unknown host app";
	}
}

std::string XBugReport::GetFilterRecordInformation() const
{
	FilterRecord const* record = GetPSFilterRecord();
	int width = 0;
	int height = 0;
	GetWholeImageSize(width, height);
	XMathRectInt<2, int> const filter = GetOurFilterRect();
	// An 800 × 600 image whose filter rectangle has corners (0,0) and (800,600) gives "Image
	// size:w:800, h:600. ... Filter:0,0:800,600".
	return "Image size:w:" + Decimal(width) + ", h:" + Decimal(height) + ". " +
		   "Image mode:" + GetXStringFromImageMode(record->imageMode) + ". " +
		   "Colour planes: " + Decimal(record->planes) + ". " + (record->haveMask ? "Has lasso. " : "No lasso. ") +
		   "Filter:" + Decimal(filter.GetLeft()[0]) + "," + Decimal(filter.GetLeft()[1]) + ":" +
		   Decimal(filter.GetRight()[0]) + "," + Decimal(filter.GetRight()[1]);
}

std::string XBugReport::GetOperatingSystemInformation() const
{
	return GetFormattedOSVersion() + " - " + GetHost() + kLineEnd + GetTotalPhysicalFreeRAM();
}

std::string XBugReport::GetEntireErrorString() const
{
	// Two line ends put a blank line between each heading and its text.
	std::string const twice = std::string(kLineEnd) + kLineEnd;
	return "Error message:" + twice + _errorText + twice + "Image format information (no content):" + twice +
		   GetFilterRecordInformation() + twice + "Operating system and RAM:" + twice +
		   GetOperatingSystemInformation() + kLineEnd;
}

std::string XBugReport::GetReportAddress() const
{
	XPSPlugin const& plugin = XPSPlugin::GetPlugin();
	// Each value is encoded so an ampersand, equals sign or space in the text cannot split the
	// query.
	return std::string(XMakerAddresses::kReportPage) + "?prod=" + EncodeQueryValue(plugin.GetProductName()) +
		   "&ver=" + EncodeQueryValue(plugin.GetVersionString()) + "&msg=" + EncodeQueryValue(_errorText) +
		   "&info=" + EncodeQueryValue(GetFilterRecordInformation()) +
		   "&os=" + EncodeQueryValue(GetOperatingSystemInformation());
}

void XBugReport::SendErrorReport()
{
	XWebBrowser browser;
	if (!browser.OpenURL(GetReportAddress()))
		XDialogUtils::ShowErrorMessageBox(std::string("Sorry! Couldn't open browser. Please email ") +
											  XMakerAddresses::kSupportEmail + ".",
										  "Error opening browser");
}

std::string EncodeQueryValue(std::string const& value)
{
	std::string encoded;
	// Looping over unsigned char keeps bytes of 128 and above from sign-extending, so each becomes
	// exactly two hex digits.
	for (unsigned char c : value)
	{
		bool const unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
								c == '-' || c == '.' || c == '_' || c == '~';
		if (unreserved)
			encoded += static_cast<char>(c);
		else
		{
			char hex[4];
			// A space becomes "%20"; hex holds the percent sign, two digits and the terminating
			// NUL.
			std::snprintf(hex, sizeof hex, "%%%02X", c);
			encoded += hex;
		}
	}
	return encoded;
}
