// The pixels that pass through the filter record: on each advance-state call the output
// written into the previous output request is committed to the destination, and the
// input, output and selection the record now asks for are delivered.
#pragma once

#include "HostStandin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	class ImageExchange
	{
	public:
		using ProblemReporter = std::function<void(std::string const&)>;

		// The source is read, the destination receives committed output; both must outlive
		// the exchange and have the same geometry. Committed samples above the host's full
		// scale are reported as problems; the observer is told of each buffer handed out and
		// of each one committed.
		ImageExchange(Document const& source, Document& destination, FilterRecord& record,
					  WPBigDocumentData& bigDocument, HostOptions const& options, HostObserver& observer,
					  ProblemReporter reportProblem);

		// Forgets every delivery (the record's requests are cleared by the caller).
		void Forget();
		// Commits the current output when its request changed, checks the requests and
		// delivers them. Answers
		// kWPBadParameter, without delivering anything, for a request the host cannot serve;
		// `why` then tells what was wrong.
		WPStatus Advance(std::string& why);
		// Commits the output written into the current output request.
		void CommitOutput();
		// The requests in the coordinate width the plug-in uses.
		AdvanceRequest CurrentRequest() const;
		// Whether the record asks for any input, output or mask.
		bool AsksForData() const;

	private:
		// A buffer handed to the plug-in. Under the in-place policy its storage outlives the
		// delivery and the next delivery that fits reuses it, as a real host keeps its
		// buffers, and input and output that are plain windows on the documents are handed
		// out in place; under the fresh-copy policy every delivery is a new copy.
		struct Delivery
		{
			bool held = false;
			VRect rect{};
			WPSamplingRate rate = 0;
			int16_t loPlane = 0, hiPlane = 0;
			std::unique_ptr<unsigned char[]> bytes;
			std::size_t capacity = 0; // bytes allocated behind `bytes`
			unsigned char* data = nullptr; // the pixels handed out: in `bytes`, or a document's
			bool inDocument = false; // output handed out in the destination's own rows
			int32_t rowBytes = 0;
			uint64_t generation = 0;
		};

		bool Uses32Bit() const;
		bool InPlace() const;
		bool OutputStays(AdvanceRequest const& request) const;
		bool Check(AdvanceRequest const& request, std::string& why) const;
		bool InputStays(AdvanceRequest const& request) const;
		void DeliverInput(AdvanceRequest const& request);
		// Fills the prepared input buffer from the source at the request's level.
		void CopyInputRows(AdvanceRequest const& request);
		void DeliverOutput(AdvanceRequest const& request);
		void DeliverMask(AdvanceRequest const& request);
		void Prepare(Delivery& delivery, VRect const& rect, int bytesPerPixel);
		// Whether requests of these planes can be windows on the document's own rows.
		bool CanHandOutWindow(Document const& document, int16_t loPlane, int16_t hiPlane) const;
		// Delivers a rectangle of the document's own rows.
		void HandOutWindow(Delivery& delivery, VRect const& rect, Document const& document);
		// Tells the record where a delivery's pixels are (nothing while none is held).
		static void Publish(Delivery const& delivery, int pixelBytes, int sampleBytes, void*& data, int32_t& rowBytes,
							int32_t& columnBytes, int32_t& planeBytes);
		// Ends the delivery; its storage stays for the next one under the in-place policy.
		void Drop(Delivery& delivery) const;
		void CheckSixteenBitRange(Delivery const& tile) const;

		Document const& _source;
		Document& _destination;
		FilterRecord& _record;
		WPBigDocumentData& _bigDocument;
		HostOptions const& _options;
		HostObserver& _observer;
		ProblemReporter _reportProblem;
		Delivery _input, _output, _mask;
		uint64_t _nextGeneration = 1;
		uint64_t _lastCommittedGeneration = 0;
	};

} // namespace Wendale::HostStandin
