// The host stand-in: plays the photo editor's part for a filter bundle. It holds the
// document, fills the filter record, calls the entry point with each selector and serves
// the plug-in's callbacks and suites the way a real host does:
//  - advance-state commits the output written into the previous output request, then
//    delivers the input, output and selection the record asks for; input and selection
//    at the requested level by point sampling (pixel (x, y) at level L is full-size pixel
//    (x * 2^-L, y * 2^-L), the level's image has floor(size * 2^L) pixels per axis);
//    output at full size, holding the destination's current pixels; an unchanged request
//    keeps its buffer at the same address with the same contents;
//  - the current output request is committed again when the entry point returns;
//  - a run ends by blending the committed output with the source through the selection
//    (value / 255) into the document;
//  - host memory, handles, document properties ('EXIF'), descriptors, progress, abort,
//    display pixels, the file-list suite and the message suite are served, and misuse
//    of the protocol is collected as problems;
//  - what happens is told to an observer (HostObserver.h), which the program uses to
//    follow the run and a test host to record it and to intervene.
// One stand-in may exist at a time: the plug-in's callbacks find it through a
// process-wide pointer.
#pragma once

#include "HostDescriptor.h"
#include "HostDocument.h"
#include "HostObserver.h"
#include "PluginAPI.h"
#include "PluginBundle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	struct HostOptions
	{
		bool bigDocument = false; // offer 32-bit coordinates
		bool descriptorBlock = true; // offer a scripting-parameters block
		int16_t playInfo = kWPPlayWithDialog; // what the block asks for
		std::optional<Descriptor> descriptor; // the descriptor handed to the plug-in (a replay)
		bool hostSupportsPadding = true; // input outside the image is filled by edge replication
		unsigned bufferAddressOffset = 0; // host memory lies this many bytes above a 64-byte boundary (< 64)
		uint32_t hostSignature = WP_FOURCC('W', 'N', 'D', 'H');
		bool offerDisplayPixels = true; // offer the display-pixels callback
		bool offerEXIFProperty = true; // answer the 'EXIF' property (an empty block for a
			// document without one); off, the host knows no such property
		void* platformData = nullptr; // the drawing context handed to display pixels

		// How pixels and host memory are handed out: in place and reused, as a host does
		// whose image lies in memory as the record describes it (a request at full size
		// with every plane inside the image is a window on the document's own rows, and
		// storage handed back serves the next request), or as a fresh copy every time,
		// which an observer can fill so that a plug-in that reads what it never wrote
		// shows it.
		enum class DeliveryPolicy { InPlaceReused, FreshCopy };
		DeliveryPolicy delivery = DeliveryPolicy::InPlaceReused;
	};

	struct BufferStatistics
	{
		int allocations = 0; // granted
		int refusals = 0; // refused by the observer
		int locks = 0;
		int unlocks = 0;
		int releases = 0;
		int live = 0; // allocated and not released
		int64_t liveBytes = 0;
	};

	class HostStandin
	{
	public:
		// The document is the caller's and must outlive the stand-in; during a run it is the
		// source of the input and must not be changed. The observer, when given, must
		// outlive the stand-in.
		explicit HostStandin(Document& document, HostOptions options = {}, HostObserver* observer = nullptr);
		~HostStandin();
		HostStandin(HostStandin const&) = delete;
		HostStandin& operator=(HostStandin const&) = delete;

		HostOptions& Options() { return _options; }

		// A whole filter run as the host makes it: parameters (when the dialog is wanted),
		// prepare, start, continue while the record still asks for data, finish; stops at
		// the first non-zero result and answers it. On success the document receives the
		// output blended through the selection.
		short Run(PluginBundle const& plugin);
		// One call of the entry point, inside the current run (a run is begun when none is).
		// The record's requests and data are cleared first, except for continue.
		short Call(PluginBundle const& plugin, short selector);
		// Ends the current run: the descriptor the block holds is recorded and, when asked,
		// the committed output is blended into the document through the selection.
		void EndRun(bool applyOutput = true);

		void RequestAbort(); // abort answers true from now on (async-signal-safe)

		// The descriptor the scripting block held when the last run ended (none when empty).
		std::optional<Descriptor> const& RecordedDescriptor() const;
		// Protocol misuse seen: overlapping calls, leaks, unknown handles, calls from the
		// wrong thread or outside a call, unbalanced suites...
		std::vector<std::string> Problems() const;

		// Implementation, shared with the callbacks (HostInternals.h).
		struct Internals;

	protected:
		// What only hosts made for tests and measurements look at or change (the test host
		// publishes it).

		// What opens the addresses the plug-in asks the host to browse (true: opened).
		void SetURLOpener(std::function<bool(std::string const&)> opener);
		FilterRecord& Record() { return _record; }
		WPBigDocumentData& BigDocumentData() { return _bigDocument; }
		WPDescriptorParameters& DescriptorBlock() { return _descriptorBlock; }
		// The source with every committed output; after a run without a selection that
		// applied its output, the document itself.
		Document const& Destination() const;
		BufferStatistics Buffers() const;
		int LiveHandles() const;

	private:
		void BeginRun();
		void ClearRequests();
		void AfterCall();
		bool RecordAsksForData() const;

		Document& _document;
		HostOptions _options;
		FilterRecord _record{};
		WPBigDocumentData _bigDocument{};
		WPDescriptorParameters _descriptorBlock{};
		AboutRecord _aboutRecord{};
		std::unique_ptr<Internals> _inner;
	};

} // namespace Wendale::HostStandin
