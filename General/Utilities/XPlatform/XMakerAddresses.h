#pragma once

// The maker's addresses, as shown in the about box, in error texts and in the
// error report.
namespace XMakerAddresses
{
	char const* const kWebSite = "https://wendale.example.com";
	char const* const kReportPage = "https://wendale.example.com/bugreport/report.cgi";
	char const* const kSupportEmail = "support@wendale.example.com";
}
