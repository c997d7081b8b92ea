// The host layer's services over a fake record: host memory from many
// threads, handles and their reader, and the error report.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "FakeFilterRecord.h"
#include "ScopedEnvironmentVariable.h"
#include "ScriptedBackend.h"
#include "XBugReport.h"
#include "XMakerAddresses.h"
#include "XPSException.h"
#include "XPSHandleDataReader.h"
#include "XPSLockableMemory.h"

namespace
{
	// A buffer suite that notices overlapping calls.
	struct CheckedBuffers
	{
		static std::atomic<int> inside;
		static std::atomic<int> overlaps;
		static std::atomic<int> live;
		static bool refuse;

		struct Enter
		{
			Enter()
			{
				if (inside.fetch_add(1) != 0)
					++overlaps;
				std::this_thread::sleep_for(std::chrono::microseconds(20));
			}
			~Enter() { --inside; }
		};

		static WPStatus Allocate(uint64_t bytes, PSBuffer** buffer)
		{
			Enter enter;
			if (refuse)
				return kWPOutOfMemory;
			*buffer = reinterpret_cast<PSBuffer*>(new char[bytes]);
			++live;
			return kWPNoError;
		}
		static char* Lock(PSBuffer* buffer, uint8_t)
		{
			Enter enter;
			return reinterpret_cast<char*>(buffer);
		}
		static void Unlock(PSBuffer*) { Enter enter; }
		static void Release(PSBuffer* buffer)
		{
			Enter enter;
			delete[] reinterpret_cast<char*>(buffer);
			--live;
		}
	};
	std::atomic<int> CheckedBuffers::inside(0);
	std::atomic<int> CheckedBuffers::overlaps(0);
	std::atomic<int> CheckedBuffers::live(0);
	bool CheckedBuffers::refuse = false;

	WPBufferProcs gBufferProcs = {1, &CheckedBuffers::Allocate, &CheckedBuffers::Lock, &CheckedBuffers::Unlock,
								  &CheckedBuffers::Release};

	// Handles of plain bytes that count their disposals.
	struct FakeHandles
	{
		static std::vector<char> bytes;
		static int disposals;
		static char* storage;
		static char* Lock(WPHandle handle, uint8_t) { return *handle; }
		static void Unlock(WPHandle) {}
		static int64_t GetSize(WPHandle) { return static_cast<int64_t>(bytes.size()); }
		static void Dispose(WPHandle) { ++disposals; }
		static WPStatus GetProperty(uint32_t, uint32_t key, int32_t, intptr_t*, WPHandle* complex)
		{
			if (key != kWPPropertyEXIF || bytes.empty())
				return kWPPropertyUnavailable;
			*complex = &storage;
			return kWPNoError;
		}
	};
	std::vector<char> FakeHandles::bytes;
	int FakeHandles::disposals = 0;
	char* FakeHandles::storage = nullptr;

	WPHandleProcs gHandleProcs = {1, &FakeHandles::Lock, &FakeHandles::Unlock, &FakeHandles::GetSize,
								  &FakeHandles::Dispose};
	WPPropertyProcs gPropertyProcs = {1, &FakeHandles::GetProperty};

}

TEST(HostMemory, EightThreadsNeverOverlapInTheHost)
{
	FakeFilterRecord host;
	host.record.bufferProcs = &gBufferProcs;
	host.Publish();
	CheckedBuffers::overlaps = 0;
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
	EXPECT_EQ(0, CheckedBuffers::overlaps.load());
	EXPECT_EQ(0, CheckedBuffers::live.load());
}

TEST(HostMemory, ARefusedAllocationIsTheOutOfMemoryError)
{
	FakeFilterRecord host;
	host.record.bufferProcs = &gBufferProcs;
	host.Publish();
	CheckedBuffers::refuse = true;
	try
	{
		XPSLockableMemory block(10);
		FAIL();
	}
	catch (XPSException const& e)
	{
		EXPECT_EQ(XPSException::kOutOfHostMemory, e.GetErrorCode());
		EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
	}
	CheckedBuffers::refuse = false;
	EXPECT_EQ(0, CheckedBuffers::live.load());
}

TEST(HostHandles, ReaderStaysWithinTheHandle)
{
	FakeFilterRecord host;
	host.record.handleProcs = &gHandleProcs;
	host.record.propertyProcs = &gPropertyProcs;
	host.Publish();
	FakeHandles::bytes.resize(100);
	for (int i = 0; i < 100; ++i)
		FakeHandles::bytes[static_cast<size_t>(i)] = static_cast<char>(i);
	FakeHandles::storage = FakeHandles::bytes.data();
	FakeHandles::disposals = 0;
	{
		boost::shared_ptr<XDataReader> reader = XPSHandleDataReader::ManufactureReader();
		ASSERT_TRUE(reader);
		XBuffer<unsigned char> tail = reader->GetData(96, 4);
		XBufferLock<unsigned char> lock(tail);
		EXPECT_EQ(96, lock.GetData()[0]);
		EXPECT_EQ(99, lock.GetData()[3]);
		try
		{
			reader->GetData(97, 4);
			FAIL();
		}
		catch (XException const& e)
		{
			EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
		}
		EXPECT_THROW(reader->GetData(~0ul, 2), XException);
		XPSSharedHandle copy = XPSSharedHandle(&FakeHandles::storage);
		XPSSharedHandle second = copy;
	}
	EXPECT_EQ(2, FakeHandles::disposals);
	FakeHandles::bytes.clear();
	EXPECT_FALSE(XPSHandleDataReader::ManufactureReader());
}

TEST(ErrorReport, TextAndAddressForARecord)
{
	FakeFilterRecord host;
	host.SetImage(6000, 4000, kWPModeRGB16, 3);
	host.record.hostSignature = WP_FOURCC('8', 'B', 'I', 'M');
	host.Publish();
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
	std::string const start =
		std::string(XMakerAddresses::kReportPage) +
		"?prod=Negative%20V2&ver=2.1.0.009&msg=bad%20thing%20%26%20more&info=Image%20size%3Aw%3A6000%2C%20h%3A4000.";
	EXPECT_EQ(0u, address.find(start)) << address;
	size_t const os = address.find("&os=Linux");
	EXPECT_NE(std::string::npos, os);
	EXPECT_EQ(std::string::npos, address.find_first_of(" \r\n"));
	EXPECT_EQ(std::string::npos, address.find("&prod=", 1));
}

TEST(ErrorReport, AFailedBrowserLaunchIsToldToTheUser)
{
	FakeFilterRecord host;
	host.SetImage(10, 10, kWPModeGrey, 1);
	host.Publish();
	ScopedEnvironmentVariable opener("WENDALE_URL_OPENER", "false");
	Windowing::ScriptedBackend alerts;
	XBugReport(XExceptionWithString("x")).SendErrorReport();
	ASSERT_EQ(1u, Windowing::Alerts().size());
	EXPECT_EQ(kAlertStopAlert, Windowing::Alerts()[0].type);
	EXPECT_EQ("Error opening browser", Windowing::Alerts()[0].title);
	EXPECT_EQ(std::string("Sorry! Couldn't open browser. Please email ") + XMakerAddresses::kSupportEmail + ".",
			  Windowing::Alerts()[0].message);
}
