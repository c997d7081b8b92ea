// The callbacks and suites the record offers: each finds the active stand-in, checks
// how it is called and serves the request.
#include "HostInternals.h"
#include "WindowingCore.h"

#include <cstring>
#include <new>

namespace Wendale::HostStandin
{

	namespace
	{

		std::atomic<HostStandin::Internals*> activeHost{nullptr};

		HostStandin::Internals* Inner()
		{
			return activeHost.load();
		}

		// A misuse is reported through Problem, and the callback still goes on to serve the
		// request.
		void CheckInCall(HostStandin::Internals& inner, char const* what)
		{
			if (!inner.inCall)
				inner.Problem(std::string(what) + " outside a filter call");
		}

		void CheckCallingThread(HostStandin::Internals& inner, char const* what)
		{
			CheckInCall(inner, what);
			// The thread is compared only inside a call, so a call made from outside is reported
			// once, not twice.
			if (inner.inCall && std::this_thread::get_id() != inner.callingThread)
				inner.Problem(std::string(what) + " from a thread other than the host's calling thread");
		}

		// ------------------------------------------------------------------ callbacks

		WPStatus AdvanceState()
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return kWPBadParameter;
			CheckInCall(*inner, "advance-state");
			if (!inner->exchange)
				return kWPBadParameter;
			// The counter is above zero only while another advance-state is running, so a nonzero
			// previous value means two calls overlap; it is lowered again only after the observer
			// has seen the request.
			if (inner->advancesBusy.fetch_add(1) != 0)
				inner->Problem("advance-state calls overlapped");
			AdvanceRequest request = inner->exchange->CurrentRequest();
			// An answer from the observer replaces the exchange entirely: the request is not
			// advanced, and no problem is reported even for a failing status.
			if (std::optional<WPStatus> const answer = inner->observer.AdvanceAnswer())
			{
				request.status = *answer;
			}
			else
			{
				std::string why;
				try
				{
					request.status = inner->exchange->Advance(why);
				}
				catch (std::bad_alloc const&)
				{
					// the plug-in hears of it as of any other allocation the host refuses
					request.status = kWPOutOfMemory;
				}
				// Out of memory is a status the plug-in must handle, so only other refusals are
				// reported as problems, together with the exchange's reason.
				if (request.status != kWPNoError && request.status != kWPOutOfMemory)
					inner->Problem("advance-state refused the request: " + why);
			}
			inner->observer.Advanced(request);
			inner->advancesBusy.fetch_sub(1);
			return request.status;
		}

		void Progress(int32_t done, int32_t total)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return;
			CheckCallingThread(*inner, "progress");
			inner->observer.Progressed(done, total);
		}

		uint8_t Abort()
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return 0;
			CheckCallingThread(*inner, "abort");
			// The observer is polled before the user flag is read, so it sees every poll even
			// after the user has aborted.
			bool const wanted = inner->observer.AbortPolled();
			return (inner->userAbort.load() || wanted) ? 1 : 0;
		}

		// Draws the pixels of a display call into the windowing stand-in's current
		// port, when there is one: grey maps as grey, others by their first three
		// channels, clipped to the window's content.
		void DrawIntoCurrentPort(DisplayCall const& call, int channels)
		{
			GrafPtr port = nullptr;
			GetPort(&port);
			if (!port)
				return;
			VRect const& r = call.srcRect;
			int const width = r.right - r.left;
			for (int32_t y = 0; y < r.bottom - r.top; ++y)
				for (int32_t x = 0; x < width; ++x)
				{
					// Pixels are packed row by row, with channels bytes each; with width 4 and
					// three channels, x 2 of row 1 starts at (1 * 4 + 2) * 3 = 18.
					uint8_t const* p = &call.pixels[(static_cast<size_t>(y) * width + x) * channels];
					Windowing::RGB8 colour;
					colour.red = p[0];
					// With fewer than three channels the map is grey, and its one byte is repeated
					// into all three colours.
					colour.green = p[channels >= 3 ? 1 : 0];
					colour.blue = p[channels >= 3 ? 2 : 0];
					Windowing::PortPut(port, call.dstColumn + x, call.dstRow + y, colour);
				}
			::Rect const area = {static_cast<int16_t>(call.dstRow), static_cast<int16_t>(call.dstColumn),
								 static_cast<int16_t>(call.dstRow + r.bottom - r.top),
								 static_cast<int16_t>(call.dstColumn + width)};
			// The damaged area is the source rectangle's size placed at the destination row and
			// column, narrowed to 16-bit coordinates.
			Windowing::PortDamage(port, area);
		}

		WPStatus DisplayPixels(WPPixelMap const* source, VRect const* srcRect, int32_t dstRow, int32_t dstColumn,
							   void* platformContext)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return kWPBadParameter;
			CheckCallingThread(*inner, "display pixels");
			if (!source || !srcRect)
			{
				inner->Problem("display pixels without a pixel map or a source rectangle");
				return kWPBadParameter;
			}
			DisplayCall call{*source, *srcRect, dstRow, dstColumn, platformContext, {}, kWPNoError};
			VRect const& r = *srcRect;
			VRect const& b = source->bounds;
			int const channels = WPPlaneCountOfMode(static_cast<int16_t>(source->imageMode), 0);
			// Only modes from grey through Lab with at least one plane are drawn.
			bool const eightBit = source->imageMode >= kWPModeGrey && source->imageMode <= kWPModeLab && channels > 0;
			// The source rectangle must be non-empty and lie inside the bounds; a map that fails
			// any check still reaches the observer, with kWPBadParameter.
			if (source->version != 1 || !eightBit || !source->baseAddress || r.bottom <= r.top || r.right <= r.left ||
				r.top < b.top || r.left < b.left || r.bottom > b.bottom || r.right > b.right)
			{
				inner->Problem(
					"display pixels of a map the host cannot draw (8-bit maps only, source inside the bounds)");
				call.status = kWPBadParameter;
			}
			else
			{
				// Drawn into the current port whoever watches.
				unsigned char const* base = static_cast<unsigned char const*>(source->baseAddress);
				// Each byte is found through the map's three strides, counted from the bounds'
				// corner: with bounds top 10 and left 0, rowBytes 300, columnBytes 3 and
				// planeBytes 1, channel 1 of x 5, y 12 is at 2 * 300 + 5 * 3 + 1 = 616.
				for (int32_t y = r.top; y < r.bottom; ++y)
					for (int32_t x = r.left; x < r.right; ++x)
						for (int k = 0; k < channels; ++k)
							call.pixels.push_back(base[static_cast<std::ptrdiff_t>(y - b.top) * source->rowBytes +
													   static_cast<std::ptrdiff_t>(x - b.left) * source->columnBytes +
													   static_cast<std::ptrdiff_t>(k) * source->planeBytes]);
				DrawIntoCurrentPort(call, channels);
			}
			// Refused maps are reported too, so the observer sees every display call together with
			// its status.
			inner->observer.DisplayCalled(call);
			return call.status;
		}

		// --------------------------------------------------------------- buffer suite

		WPStatus AllocateBuffer(uint64_t byteCount, PSBuffer** buffer)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return kWPBadParameter;
			CheckInCall(*inner, "buffer allocation");
			// The host's bufferAddressOffset option is passed to the allocator with every request.
			return inner->memory.Allocate(byteCount, buffer, inner->host.Options().bufferAddressOffset);
		}

		char* LockBuffer(PSBuffer* buffer, uint8_t)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return nullptr;
			CheckInCall(*inner, "buffer lock");
			return inner->memory.Lock(buffer);
		}

		void UnlockBuffer(PSBuffer* buffer)
		{
			if (HostStandin::Internals* inner = Inner())
			{
				CheckInCall(*inner, "buffer unlock");
				inner->memory.Unlock(buffer);
			}
		}

		void ReleaseBuffer(PSBuffer* buffer)
		{
			if (HostStandin::Internals* inner = Inner())
			{
				CheckInCall(*inner, "buffer release");
				inner->memory.Release(buffer);
			}
		}

		// ------------------------------------------------------------- handle suite

		char* LockHandle(WPHandle handle, uint8_t)
		{
			// Unlike the buffer procs, the handle procs make no in-call check.
			HostStandin::Internals* inner = Inner();
			return inner ? inner->memory.LockHandle(handle) : nullptr;
		}

		void UnlockHandle(WPHandle handle)
		{
			if (HostStandin::Internals* inner = Inner())
				inner->memory.UnlockHandle(handle);
		}

		int64_t HandleSize(WPHandle handle)
		{
			HostStandin::Internals* inner = Inner();
			return inner ? inner->memory.HandleSize(handle) : 0;
		}

		void DisposeHandle(WPHandle handle)
		{
			if (HostStandin::Internals* inner = Inner())
				inner->memory.DisposeHandle(handle);
		}

		// ----------------------------------------------------------- property suite

		WPStatus GetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleValue,
							 WPHandle* complexValue)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return kWPBadParameter;
			CheckInCall(*inner, "get property");
			if (simpleValue)
				*simpleValue = 0;
			if (complexValue)
				*complexValue = nullptr;
			// The output pointers are cleared first, so any status other than kWPNoError leaves
			// them zero and null.
			WPStatus status = kWPPropertyUnavailable;
			// Every document has the property when the host offers it: an image without
			// EXIF answers an empty block, so a filter can still ask the user for the camera.
			if (key == kWPPropertyEXIF && index == 0 && inner->source && inner->host.Options().offerEXIFProperty &&
				complexValue)
			{
				// Only the EXIF key at index 0 is served, and only when there is a source, the
				// option is on and a place for the handle is given; an empty block still yields a
				// new handle.
				auto const& exif = inner->source->EXIF();
				*complexValue = inner->memory.NewHandle(std::string(exif.begin(), exif.end()));
				status = kWPNoError;
			}
			// Every request is reported, whether it was answered or not.
			inner->observer.PropertyRequested(PropertyRequest{signature, key, index, status});
			return status;
		}

		// ------------------------------------------------- basic, file list and message

		// The suite of that name and version, null when the host offers none.
		void const* SuiteNamed(HostStandin::Internals& inner, char const* name, int32_t version)
		{
			if (!name)
				return nullptr;
			// Name and version must both match, so another version of a known suite counts as not
			// found.
			if (std::strcmp(name, kWPFileListSuiteName) == 0 && version == kWPFileListSuiteVersion)
				return &inner.fileListSuite;
			if (std::strcmp(name, kWPMessageSuiteName) == 0 && version == kWPMessageSuiteVersion)
				return &inner.messageSuite;
			return nullptr;
		}

		WPStatus AcquireSuite(char const* name, int32_t version, void const** suite)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner || !suite)
				return kWPBadParameter;
			*suite = SuiteNamed(*inner, name, version);
			if (!*suite)
				return kWPSuiteNotFound;
			// Both suites share this one counter, so releases are checked against the total of
			// acquisitions, not suite by suite.
			++inner->suiteAcquisitions;
			return kWPNoError;
		}

		WPStatus ReleaseSuite(char const* name, int32_t version)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner)
				return kWPBadParameter;
			// An unknown suite is refused before the count is touched.
			if (!SuiteNamed(*inner, name, version))
				return kWPSuiteNotFound;
			if (inner->suiteAcquisitions == 0)
			{
				inner->Problem("a suite released more often than acquired");
				return kWPBadParameter;
			}
			--inner->suiteAcquisitions;
			return kWPNoError;
		}

		WPStatus NotSupported()
		{
			return kWPNotSupported;
		}

		WPStatus BrowseURL(char const* address)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner || !address)
				return kWPBadParameter;
			// The address is reported before any attempt to open it, so the observer sees it even
			// with no opener; the answer is kWPNotSupported when there is no opener or it returns
			// false.
			inner->observer.URLOpened(address);
			return inner->urlOpener && inner->urlOpener(address) ? kWPNoError : kWPNotSupported;
		}

		WPStatus ShowMessage(char const* text)
		{
			HostStandin::Internals* inner = Inner();
			if (!inner || !text)
				return kWPBadParameter;
			CheckCallingThread(*inner, "show message");
			inner->observer.MessageShown(text);
			return kWPNoError;
		}

	} // namespace

	HostStandin::Internals* ActiveHost()
	{
		return activeHost.load();
	}

	void SetActiveHost(HostStandin::Internals* inner)
	{
		activeHost.store(inner);
	}

	void InstallDescriptorProcs(HostStandin::Internals& inner);

	void InstallCallbacks(HostStandin::Internals& inner, FilterRecord& record)
	{
		inner.bufferProcs = WPBufferProcs{1, AllocateBuffer, LockBuffer, UnlockBuffer, ReleaseBuffer};
		inner.handleProcs = WPHandleProcs{1, LockHandle, UnlockHandle, HandleSize, DisposeHandle};
		inner.propertyProcs = WPPropertyProcs{1, GetProperty};
		inner.basicSuite = WPBasicSuite{AcquireSuite, ReleaseSuite};
		// Of the file-list suite, only opening an address is served; its other three entries
		// answer kWPNotSupported.
		inner.fileListSuite = WPFileListSuite{NotSupported, NotSupported, NotSupported, BrowseURL};
		inner.messageSuite = WPMessageSuite{ShowMessage};
		InstallDescriptorProcs(inner);

		record.advanceState = AdvanceState;
		record.progressProc = Progress;
		record.abortProc = Abort;
		// With the option off, the record has no display proc at all, not one that refuses.
		record.displayPixels = inner.host.Options().offerDisplayPixels ? DisplayPixels : nullptr;
		record.bufferProcs = &inner.bufferProcs;
		record.handleProcs = &inner.handleProcs;
		record.propertyProcs = &inner.propertyProcs;
		record.basicSuite = &inner.basicSuite;
	}

} // namespace Wendale::HostStandin
