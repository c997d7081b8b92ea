#pragma once

#include <string>

class XException;

// The error report of an exception that counts as a bug: the error text with
// facts about the image (never its content), the host and the machine, as one
// text for the report dialog and as a web address of the maker's report page.
// The image facts need the filter record of the current call.
class XBugReport
{
public:
	explicit XBugReport(XException const& exception);

	std::string GetExceptionString() const;
	std::string GetXStringFromImageMode(int mode) const;
	std::string GetHost() const;
	std::string GetFilterRecordInformation() const;
	std::string GetOperatingSystemInformation() const;
	std::string GetEntireErrorString() const;
	// The report page's address with the report in its query, each value
	// percent-encoded.
	std::string GetReportAddress() const;
	// Opens the report page in the browser; tells the user when it cannot.
	void SendErrorReport();

private:
	std::string _errorText;
};

// Percent-encodes every byte but the unreserved characters of web addresses.
std::string EncodeQueryValue(std::string const& value);
