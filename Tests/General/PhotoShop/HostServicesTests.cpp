// The host layer's services against the host stand-in: host memory from many
// threads, handles and their reader, and the error report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "PublishedCall.h"
#include "ScopedEnvironmentVariable.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "XBugReport.h"
#include "XMakerAddresses.h"
#include "XPSException.h"
#include "XPSHandleDataReader.h"
#include "XPSLockableMemory.h"

using namespace Wendale::HostStandin;

TEST(HostMemory, EightThreadsNeverOverlapInTheHost)
{
	// The test host makes every buffer-suite call linger, so unserialised calls overlap.
	Document document(4, 4, kWPModeGrey);
	TestHost host(document);
	CallPublished(host, [](FilterRecord&) {
		std::vector<std::thread> threads;
		for (int t = 0; t < 8; ++t)
			threads.emplace_back([] {
				for (int i = 0; i < 20; ++i)
				{
					XPSLockableMemory block(100);
					char* address = block.IncrementLock();
					EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(address) % 32);
					std::memset(address, 1, 100);
					block.DecrementLock();
				}
			});
		for (std::thread& thread : threads)
			thread.join();
	});
	EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
	EXPECT_EQ(160, host.Buffers().allocations);
	EXPECT_EQ(0, host.Buffers().live);
}

TEST(HostMemory, ARefusedAllocationIsTheOutOfMemoryError)
{
	Document document(4, 4, kWPModeGrey);
	TestHost host(document);
	host.RefuseAllocationsAfter(0);
	CallPublished(host, [](FilterRecord&) {
		try
		{
			XPSLockableMemory block(10);
			ADD_FAILURE() << "no refusal";
		}
		catch (XPSException const& e)
		{
			EXPECT_EQ(XPSException::kOutOfHostMemory, e.GetErrorCode());
			EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
		}
	});
	EXPECT_EQ(1, host.Buffers().refusals);
	EXPECT_EQ(0, host.Buffers().live);
	EXPECT_TRUE(host.Problems().empty());
}

TEST(HostHandles, ReaderStaysWithinTheHandle)
{
	Document document(4, 4, kWPModeGrey);
	std::vector<uint8_t> exif(100);
	for (int i = 0; i < 100; ++i)
		exif[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
	document.SetEXIF(exif);
	{
		TestHost host(document);
		CallPublished(host, [](FilterRecord& record) {
			boost::shared_ptr<XDataReader> reader = XPSHandleDataReader::ManufactureReader();
			ASSERT_TRUE(reader);
			XBuffer<unsigned char> tail = reader->GetData(96, 4);
			XBufferLock<unsigned char> lock(tail);
			EXPECT_EQ(96, lock.GetData()[0]);
			EXPECT_EQ(99, lock.GetData()[3]);
			try
			{
				reader->GetData(97, 4);
				ADD_FAILURE() << "read past the handle";
			}
			catch (XException const& e)
			{
				EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
			}
			EXPECT_THROW(reader->GetData(~0ul, 2), XException);

			// Shared owners of one handle give it back once.
			intptr_t simple = 0;
			WPHandle handle = nullptr;
			ASSERT_EQ(kWPNoError,
					  record.propertyProcs->getProperty(record.hostSignature, kWPPropertyEXIF, 0, &simple, &handle));
			XPSSharedHandle const copy(handle);
			XPSSharedHandle const second = copy;
		});
		EXPECT_EQ(2u, host.PropertyRequests().size());
		EXPECT_EQ(0, host.LiveHandles());
		EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
	}

	// A host without the EXIF property gives no reader.
	HostOptions withoutProperty = TestHostOptions();
	withoutProperty.offerEXIFProperty = false;
	TestHost without(document, withoutProperty);
	CallPublished(without, [](FilterRecord&) { EXPECT_FALSE(XPSHandleDataReader::ManufactureReader()); });
	EXPECT_EQ(0, without.LiveHandles());
}

TEST(ErrorReport, TextAndAddressForARecord)
{
	Document document(6000, 4000, kWPModeRGB16);
	HostOptions options = TestHostOptions();
	options.hostSignature = WP_FOURCC('8', 'B', 'I', 'M');
	TestHost host(document, options);
	CallPublished(host, [](FilterRecord&) {
		XBugReport report(XExceptionWithString("bad thing & more"));
		std::string const info = "Image size:w:6000, h:4000. Image mode:16-bit RGB. Colour planes: 3. No lasso. "
								 "Filter:0,0:6000,4000";
		EXPECT_EQ(info, report.GetFilterRecordInformation());
		EXPECT_EQ("Uknown type", report.GetXStringFromImageMode(2));
		EXPECT_EQ("Adobe Photoshop (or Elements)", report.GetHost());
		std::string const text = report.GetEntireErrorString();
		EXPECT_EQ(0u, text.find("Error message:\r\n\r\nbad thing & more\r\n\r\nImage format information (no content):"
								"\r\n\r\n" +
								info + "\r\n\r\nOperating system and RAM:\r\n\r\nLinux "));

		std::string const address = report.GetReportAddress();
		std::string const start = std::string(XMakerAddresses::kReportPage) +
								  "?prod=Negative%20V2&ver=2.1.0.009&msg=bad%20thing%20%26%"
								  "20more&info=Image%20size%3Aw%3A6000%2C%20h%3A4000.";
		EXPECT_EQ(0u, address.find(start)) << address;
		size_t const os = address.find("&os=Linux");
		EXPECT_NE(std::string::npos, os);
		EXPECT_EQ(std::string::npos, address.find_first_of(" \r\n"));
		EXPECT_EQ(std::string::npos, address.find("&prod=", 1));
	});
}

TEST(ErrorReport, AFailedBrowserLaunchIsToldToTheUser)
{
	Document document(10, 10, kWPModeGrey);
	TestHost host(document);
	ScopedEnvironmentVariable opener("WENDALE_URL_OPENER", "false");
	Windowing::ScriptedBackend alerts;
	CallPublished(host, [](FilterRecord&) { XBugReport(XExceptionWithString("x")).SendErrorReport(); });
	ASSERT_EQ(1u, Windowing::Alerts().size());
	EXPECT_EQ(kAlertStopAlert, Windowing::Alerts()[0].type);
	EXPECT_EQ("Error opening browser", Windowing::Alerts()[0].title);
	EXPECT_EQ(std::string("Sorry! Couldn't open browser. Please email ") + XMakerAddresses::kSupportEmail + ".",
			  Windowing::Alerts()[0].message);
}
