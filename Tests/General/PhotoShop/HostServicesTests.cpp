// The host layer's services against the host stand-in: host memory from many
// threads, handles and their reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XPSException.h"
#include "XPSHandleDataReader.h"
#include "XPSLockableMemory.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

// Eight threads each allocate, lock, fill and unlock a 100-byte block twenty times, so the host
// should count 8 × 20 = 160 allocations and none still live once every thread has joined.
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
					// Each locked address is expected to lie on a 32-byte boundary, even while
					// other threads hold blocks.
					EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(address) % 32);
					std::memset(address, 1, 100);
					block.DecrementLock();
				}
			});
		for (std::thread& thread : threads)
			thread.join();
	});
	// Google Test evaluates the streamed message only when the check fails, so front() is reached
	// only when the list is non-empty.
	EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
	EXPECT_EQ(160, host.Buffers().allocations);
	EXPECT_EQ(0, host.Buffers().live);
}

TEST(HostMemory, ARefusedAllocationIsTheOutOfMemoryError)
{
	Document document(4, 4, kWPModeGrey);
	TestHost host(document);
	// A limit of zero makes the very first allocation fail, so the one block below is refused.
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
			// Running out of host memory is expected to reach the user as an ordinary error, not
			// to be reported as a bug.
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
	// Byte i of the 100-byte EXIF block holds i, so a read at offset 96 must return 96 to 99.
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
				// 97 + 4 = 101 runs one byte past the 100-byte handle, so the read has to throw.
				reader->GetData(97, 4);
				ADD_FAILURE() << "read past the handle";
			}
			catch (XException const& e)
			{
				EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
			}
			// An offset of ~0ul would wrap around if added to the length, so the test checks that
			// it is still refused.
			EXPECT_THROW(reader->GetData(~0ul, 2), XException);

			// Shared owners of one handle give it back once.
			intptr_t simple = 0;
			WPHandle handle = nullptr;
			ASSERT_EQ(kWPNoError,
					  record.propertyProcs->getProperty(record.hostSignature, kWPPropertyEXIF, 0, &simple, &handle));
			// The two copies share one handle, and the expected LiveHandles() of zero shows it was
			// given back exactly once.
			XPSSharedHandle const copy(handle);
			XPSSharedHandle const second = copy;
		});
		// The test expects one property request from ManufactureReader and one from the explicit
		// getProperty call.
		EXPECT_EQ(2u, host.PropertyRequests().size());
		EXPECT_EQ(0, host.LiveHandles());
		EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
	}

	// A host without the EXIF property gives no reader.
	HostOptions withoutProperty = TestHostOptions();
	withoutProperty.offerEXIFProperty = false;
	// A second host in which the EXIF property is switched off, so ManufactureReader must return
	// an empty pointer.
	TestHost without(document, withoutProperty);
	CallPublished(without, [](FilterRecord&) { EXPECT_FALSE(XPSHandleDataReader::ManufactureReader()); });
	EXPECT_EQ(0, without.LiveHandles());
}
