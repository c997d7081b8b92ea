/*
 * Moves pixels between two documents and a plug-in's filter record on each advance-state call.
 * Advance reads the record's requests, taking rectangles from the big-document block when the
 * plug-in uses 32-bit coordinates and from the record's 16-bit rectangles otherwise. It commits
 * the output tile of the previous request into the destination unless that request is unchanged,
 * checks the new requests, then delivers input, output and mask and publishes their pointers and
 * strides back into the record. Each Delivery remembers what it holds, so a repeated request is
 * not copied again. Generations make the observer hear once per committed buffer; CommitOutput
 * must run before DeliverOutput replaces _output.
 */
#include "ImageExchange.h"

#include <algorithm>
#include <cstring>

namespace Wendale::HostStandin
{

	namespace
	{

		// A rectangle with no extent on either axis; every delivery treats such a request as
		// asking for nothing.
		bool IsEmpty(VRect const& r)
		{
			return r.bottom <= r.top || r.right <= r.left;
		}

		bool SameRect(VRect const& a, VRect const& b)
		{
			return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
		}

		// Copies the 16-bit rectangle field by field into the wider type, keeping the top, left,
		// bottom, right order.
		VRect Widen(Rect const& r)
		{
			return VRect{r.top, r.left, r.bottom, r.right};
		}

		// Right and bottom are exclusive, so a rectangle whose right equals the width still lies
		// inside.
		bool Inside(VRect const& r, int width, int height)
		{
			return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
		}

		// The level of a sampling rate as a shift: rate = 65536 << shift, shift 0..15.
		bool ShiftOfRate(WPSamplingRate rate, int& shift)
		{
			// For example, kWPRateLevel0 << 2 yields shift 2, and the level's image is Width() >>
			// 2 wide; a rate that matches no level leaves shift at 16 and answers false.
			for (shift = 0; shift <= 15; ++shift)
				if (rate == (static_cast<WPSamplingRate>(kWPRateLevel0) << shift))
					return true;
			return false;
		}

		std::string Describe(VRect const& r)
		{
			return "[(" + std::to_string(r.left) + ", " + std::to_string(r.top) + "), (" + std::to_string(r.right) +
				   ", " + std::to_string(r.bottom) + "))";
		}

		// Copies `count` pixels of `pixelBytes` each, the source's `fromStep` bytes apart and
		// the target's `toStep` apart (a step of 0 repeats one pixel); pixels that lie
		// side by side in both are one run.
		void CopyPixels(unsigned char* to, std::size_t toStep, unsigned char const* from, std::size_t fromStep,
						int count, std::size_t pixelBytes)
		{
			// The padding segments in CopyInputRows often have zero or negative width and copy
			// nothing.
			if (count <= 0)
				return;
			// When both steps equal one pixel the pixels are contiguous on both sides, so a single
			// memcpy moves the whole run.
			if (toStep == pixelBytes && fromStep == pixelBytes)
			{
				std::memcpy(to, from, static_cast<std::size_t>(count) * pixelBytes);
				return;
			}
			for (int i = 0; i < count; ++i, to += toStep, from += fromStep)
				std::memcpy(to, from, pixelBytes);
		}

		// Copies planes [loPlane, loPlane + planeCount) of every pixel of a full-size rectangle
		// between a packed tile buffer and the document's samples, in the direction asked.
		void TransferTile(Document& document, VRect const& rect, int loPlane, int planeCount, unsigned char* tile,
						  int32_t tileRowBytes, bool intoDocument)
		{
			// A document pixel holds all of its planes while the tile packs only the requested
			// ones. For example, with 4 planes of 1 byte and planes 1..2, the document steps 4
			// bytes, the tile 2, and the document side starts 1 byte into the pixel.
			std::size_t const bps = static_cast<std::size_t>(document.BytesPerSample());
			std::size_t const pixelBytes = static_cast<std::size_t>(planeCount) * bps;
			std::size_t const documentPixelBytes = static_cast<std::size_t>(document.Planes()) * bps;
			int const width = rect.right - rect.left;
			for (int y = rect.top; y < rect.bottom; ++y)
			{
				unsigned char* tileRow = tile + static_cast<std::ptrdiff_t>(y - rect.top) * tileRowBytes;
				// Points at plane loPlane of the rectangle's first pixel in document row y.
				unsigned char* inDocument = document.Data() + static_cast<std::size_t>(y) * document.RowBytes() +
											static_cast<std::size_t>(rect.left) * documentPixelBytes +
											static_cast<std::size_t>(loPlane) * bps;
				if (intoDocument)
					CopyPixels(inDocument, documentPixelBytes, tileRow, pixelBytes, width, pixelBytes);
				else
					CopyPixels(tileRow, pixelBytes, inDocument, documentPixelBytes, width, pixelBytes);
			}
		}

	} // namespace

	ImageExchange::ImageExchange(Document const& source, Document& destination, FilterRecord& record,
								 WPBigDocumentData& bigDocument, HostOptions const& options, HostObserver& observer,
								 ProblemReporter reportProblem)
		: _source(source), _destination(destination), _record(record), _bigDocument(bigDocument), _options(options),
		  _observer(observer), _reportProblem(std::move(reportProblem))
	{
	}

	// Under the in-place policy each buffer's storage is kept for the next delivery that fits.
	void ImageExchange::Forget()
	{
		Drop(_input);
		Drop(_output);
		Drop(_mask);
	}

	// A fresh Delivery clears held, data, rect, planes and generation. Under the fresh-copy policy
	// the old buffer is freed by the move-assignment; under the in-place policy only bytes and
	// capacity carry over.
	void ImageExchange::Drop(Delivery& delivery) const
	{
		Delivery dropped;
		if (InPlace())
		{
			dropped.bytes = std::move(delivery.bytes);
			dropped.capacity = delivery.capacity;
		}
		delivery = std::move(dropped);
	}

	bool ImageExchange::InPlace() const
	{
		return _options.delivery == HostOptions::DeliveryPolicy::InPlaceReused;
	}

	// Both the host option and the plug-in's flag in the big-document block must be set.
	bool ImageExchange::Uses32Bit() const
	{
		return _options.bigDocument && _bigDocument.pluginUsing32BitCoordinates != 0;
	}

	// Rates and planes always come from the record; only the three rectangles depend on the
	// coordinate width.
	AdvanceRequest ImageExchange::CurrentRequest() const
	{
		bool const wide = Uses32Bit();
		AdvanceRequest request{};
		request.inRect = wide ? _bigDocument.inRect : Widen(_record.inRect);
		request.inputRate = _record.inputRate;
		request.inLoPlane = _record.inLoPlane;
		request.inHiPlane = _record.inHiPlane;
		request.outRect = wide ? _bigDocument.outRect : Widen(_record.outRect);
		request.outLoPlane = _record.outLoPlane;
		request.outHiPlane = _record.outHiPlane;
		request.maskRect = wide ? _bigDocument.maskRect : Widen(_record.maskRect);
		request.maskRate = _record.maskRate;
		return request;
	}

	bool ImageExchange::AsksForData() const
	{
		AdvanceRequest const request = CurrentRequest();
		return !IsEmpty(request.inRect) || !IsEmpty(request.outRect) || !IsEmpty(request.maskRect);
	}

	// Every failure sets why and returns false before anything is delivered, so the record's
	// published pointers stay as they were.
	bool ImageExchange::Check(AdvanceRequest const& request, std::string& why) const
	{
		int const planes = _source.Planes();
		auto planesOk = [planes](int lo, int hi) { return lo >= 0 && lo <= hi && hi < planes; };
		int shift = 0;

		if (!IsEmpty(request.inRect))
		{
			if (!ShiftOfRate(request.inputRate, shift))
			{
				why = "input sampling rate " + std::to_string(request.inputRate) + " is not 2^(16 - level)";
				return false;
			}
			if (!planesOk(request.inLoPlane, request.inHiPlane))
			{
				why = "input planes outside the image's planes";
				return false;
			}
			// For example, a 1000 by 600 source at shift 2 gives a level of 250 by 150.
			int const w = _source.Width() >> shift, h = _source.Height() >> shift;
			bool const canPad = _options.hostSupportsPadding && _record.inputPadding == kWPPaddingEdgeReplicate;
			// With edge-replicate padding any rectangle is served, as long as the level has at
			// least one pixel to repeat.
			if (!Inside(request.inRect, w, h) && !(canPad && w > 0 && h > 0))
			{
				why = "input request " + Describe(request.inRect) + " outside the image at its level";
				return false;
			}
			// A padded request may reach far beyond the image; its rows must still be counted
			// in the record's 32-bit row bytes.
			int64_t const rowBytes = (int64_t{request.inRect.right} - request.inRect.left) *
									 (request.inHiPlane - request.inLoPlane + 1) * _source.BytesPerSample();
			// For example, a row 100000 pixels wide with 4 planes of 2 bytes needs 800000 bytes
			// and passes.
			if (rowBytes > INT32_MAX)
			{
				why = "input request " + Describe(request.inRect) + " too wide to deliver";
				return false;
			}
		}
		if (!IsEmpty(request.outRect))
		{
			if (!planesOk(request.outLoPlane, request.outHiPlane))
			{
				why = "output planes outside the image's planes";
				return false;
			}
			// Output has no sampling rate, so it is checked at full size against the source, whose
			// geometry the destination shares.
			if (!Inside(request.outRect, _source.Width(), _source.Height()))
			{
				why = "output request " + Describe(request.outRect) + " outside the image";
				return false;
			}
		}
		// Without a selection the mask request is not checked at all; DeliverMask then drops it.
		if (!IsEmpty(request.maskRect) && _source.HasSelection())
		{
			if (!ShiftOfRate(request.maskRate, shift))
			{
				why = "mask sampling rate " + std::to_string(request.maskRate) + " is not 2^(16 - level)";
				return false;
			}
			if (!Inside(request.maskRect, _source.Width() >> shift, _source.Height() >> shift))
			{
				why = "mask request " + Describe(request.maskRect) + " outside the image at its level";
				return false;
			}
		}
		return true;
	}

	// Committing before the check means the output written into the previous request reaches the
	// destination even when the new request is rejected.
	WPStatus ImageExchange::Advance(std::string& why)
	{
		AdvanceRequest const request = CurrentRequest();
		// A buffer that stays is committed when it is handed back, at the latest when the call
		// ends: until then nothing can tell the difference.
		if (!OutputStays(request))
			CommitOutput();
		if (!Check(request, why))
			return kWPBadParameter;
		DeliverInput(request);
		DeliverOutput(request);
		DeliverMask(request);
		return kWPNoError;
	}

	// For example, a 64 by 64 rectangle with 3 bytes per pixel gives 192 row bytes and 12288
	// bytes. A buffer is reused only under the in-place policy and only when it is large enough.
	void ImageExchange::Prepare(Delivery& delivery, VRect const& rect, int bytesPerPixel)
	{
		int64_t const width = rect.right - rect.left, height = rect.bottom - rect.top;
		auto const rowBytes = static_cast<int32_t>(width * bytesPerPixel);
		auto const size = static_cast<std::size_t>(rowBytes * height);
		if (!InPlace() || size > delivery.capacity)
		{
			// Allocated first: when the memory cannot be had, the delivery stays as it was.
			std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
			delivery.bytes = std::move(bytes);
			delivery.capacity = size;
		}
		delivery.held = true;
		delivery.rect = rect;
		delivery.data = delivery.bytes.get();
		delivery.inDocument = false;
		delivery.rowBytes = rowBytes;
		_observer.HandingOut(delivery.bytes.get(), size);
		// Each prepared buffer gets a new generation, so CommitOutput notifies the observer once
		// per buffer.
		delivery.generation = _nextGeneration++;
	}

	// When the same input is asked again nothing is copied, and the plug-in keeps the very buffer
	// it already has.
	bool ImageExchange::InputStays(AdvanceRequest const& request) const
	{
		return _input.held && SameRect(_input.rect, request.inRect) && _input.rate == request.inputRate &&
			   _input.loPlane == request.inLoPlane && _input.hiPlane == request.inHiPlane;
	}

	// Output has no rate, so only the rectangle and the planes must match.
	bool ImageExchange::OutputStays(AdvanceRequest const& request) const
	{
		return _output.held && SameRect(_output.rect, request.outRect) && _output.loPlane == request.outLoPlane &&
			   _output.hiPlane == request.outHiPlane;
	}

	// A window needs the in-place policy, every plane of the document, and a row stride that fits
	// the record's 32-bit row bytes.
	bool ImageExchange::CanHandOutWindow(Document const& document, int16_t loPlane, int16_t hiPlane) const
	{
		return InPlace() && loPlane == 0 && hiPlane == document.Planes() - 1 && document.RowBytes() <= INT32_MAX;
	}

	// The delivery steps over whole document rows with the document's stride, and its data points
	// at the rectangle's top-left pixel. Drop first releases a buffer of its own, or under the
	// in-place policy keeps it for later.
	void ImageExchange::HandOutWindow(Delivery& delivery, VRect const& rect, Document const& document)
	{
		Drop(delivery);
		delivery.held = true;
		delivery.rect = rect;
		delivery.rowBytes = static_cast<int32_t>(document.RowBytes());
		// Writable where it is the destination; the plug-in only reads the source.
		delivery.data = const_cast<unsigned char*>(document.Data()) +
						static_cast<std::size_t>(rect.top) * document.RowBytes() +
						static_cast<std::size_t>(rect.left) * document.Planes() * document.BytesPerSample();
	}

	// Planes are interleaved: one column is one pixel of the requested planes and one plane is one
	// sample further on.
	void ImageExchange::Publish(Delivery const& delivery, int pixelBytes, int sampleBytes, void*& data,
								int32_t& rowBytes, int32_t& columnBytes, int32_t& planeBytes)
	{
		data = delivery.held ? delivery.data : nullptr;
		rowBytes = delivery.held ? delivery.rowBytes : 0;
		columnBytes = delivery.held ? pixelBytes : 0;
		planeBytes = delivery.held ? sampleBytes : 0;
	}

	void ImageExchange::DeliverInput(AdvanceRequest const& request)
	{
		int const bps = _source.BytesPerSample();
		int const planeCount = request.inHiPlane - request.inLoPlane + 1;
		if (IsEmpty(request.inRect))
		{
			Drop(_input);
		}
		else if (!InputStays(request))
		{
			// A request at full size inside the image is a window on the document's rows, as a
			// host hands out whose image lies in memory as the record describes it.
			if (request.inputRate == kWPRateLevel0 && Inside(request.inRect, _source.Width(), _source.Height()) &&
				CanHandOutWindow(_source, request.inLoPlane, request.inHiPlane))
				HandOutWindow(_input, request.inRect, _source);
			else
			{
				Prepare(_input, request.inRect, planeCount * bps);
				CopyInputRows(request);
			}
			// Recorded in both branches so that InputStays recognises the same request next time.
			_input.rate = request.inputRate;
			_input.loPlane = request.inLoPlane;
			_input.hiPlane = request.inHiPlane;
		}
		Publish(_input, planeCount * bps, bps, _record.inData, _record.inRowBytes, _record.inColumnBytes,
				_record.inPlaneBytes);
	}

	// For example, with a level 10 pixels wide and a request from -3 to 13, inStart is 0 and inEnd
	// is 10. Three pixels repeat column 0, ten are copied, and three repeat column 9.
	void ImageExchange::CopyInputRows(AdvanceRequest const& request)
	{
		int shift = 0;
		ShiftOfRate(request.inputRate, shift);
		int const w = _source.Width() >> shift, h = _source.Height() >> shift;
		VRect const& rect = request.inRect;
		std::size_t const bps = static_cast<std::size_t>(_source.BytesPerSample());
		std::size_t const sourcePixelBytes = static_cast<std::size_t>(_source.Planes()) * bps;
		std::size_t const pixelBytes = static_cast<std::size_t>(request.inHiPlane - request.inLoPlane + 1) * bps;
		// Point sampling; outside the level's image the edge pixel is repeated. Each row has
		// three segments: the columns left of the image, those inside, those right of it.
		int const inStart = std::clamp(0, rect.left, rect.right), inEnd = std::clamp(w, rect.left, rect.right);
		for (int y = rect.top; y < rect.bottom; ++y)
		{
			unsigned char* row = _input.data + static_cast<std::ptrdiff_t>(y - rect.top) * _input.rowBytes;
			// Level row y reads full-size row y << shift, after clamping y into the level's rows.
			unsigned char const* sourceRow =
				_source.Data() + static_cast<std::size_t>(std::clamp(y, 0, h - 1) << shift) * _source.RowBytes() +
				static_cast<std::size_t>(request.inLoPlane) * bps;
			auto at = [&](int x) { return row + static_cast<std::ptrdiff_t>(x - rect.left) * pixelBytes; };
			auto sourceAt = [&](int sx) {
				return sourceRow + (static_cast<std::size_t>(sx) << shift) * sourcePixelBytes;
			};
			CopyPixels(at(rect.left), pixelBytes, sourceAt(0), 0, inStart - rect.left, pixelBytes);
			// Each level pixel advances 2^shift source pixels.
			CopyPixels(at(inStart), pixelBytes, sourceAt(inStart), sourcePixelBytes << shift, inEnd - inStart,
					   pixelBytes);
			CopyPixels(at(inEnd), pixelBytes, sourceAt(w - 1), 0, rect.right - inEnd, pixelBytes);
		}
	}

	// When the output is a window, CommitOutput does not copy it back. Its generation is set here
	// because HandOutWindow does not set one.
	void ImageExchange::DeliverOutput(AdvanceRequest const& request)
	{
		int const bps = _destination.BytesPerSample();
		int const planeCount = request.outHiPlane - request.outLoPlane + 1;
		if (IsEmpty(request.outRect))
		{
			Drop(_output);
		}
		else if (!OutputStays(request))
		{
			// The destination's own rows: what the plug-in writes there is committed as it is
			// written, which nothing can tell from a commit at the next request.
			if (CanHandOutWindow(_destination, request.outLoPlane, request.outHiPlane))
			{
				HandOutWindow(_output, request.outRect, _destination);
				_output.inDocument = true;
				_output.generation = _nextGeneration++;
			}
			else
			{
				// The buffer starts with the destination's current pixels, so pixels the plug-in
				// does not write come back unchanged when the buffer is committed.
				Prepare(_output, request.outRect, planeCount * bps);
				// The destination's current pixels: the source wherever nothing was committed yet.
				TransferTile(_destination, request.outRect, request.outLoPlane, planeCount, _output.data,
							 _output.rowBytes, false);
			}
			_output.loPlane = request.outLoPlane;
			_output.hiPlane = request.outHiPlane;
		}
		Publish(_output, planeCount * bps, bps, _record.outData, _record.outRowBytes, _record.outColumnBytes,
				_record.outPlaneBytes);
	}

	// The mask is one byte per pixel, point-sampled at full-size coordinates. It is always a copy,
	// never a window.
	void ImageExchange::DeliverMask(AdvanceRequest const& request)
	{
		if (IsEmpty(request.maskRect) || !_source.HasSelection())
		{
			Drop(_mask);
		}
		else if (!(_mask.held && SameRect(_mask.rect, request.maskRect) && _mask.rate == request.maskRate))
		{
			int shift = 0;
			ShiftOfRate(request.maskRate, shift);
			Prepare(_mask, request.maskRect, 1);
			_mask.rate = request.maskRate;
			for (int y = request.maskRect.top; y < request.maskRect.bottom; ++y)
			{
				unsigned char* row =
					_mask.data + static_cast<std::ptrdiff_t>(y - request.maskRect.top) * _mask.rowBytes;
				for (int x = request.maskRect.left; x < request.maskRect.right; ++x)
					row[x - request.maskRect.left] = _source.SelectionAt(x << shift, y << shift);
			}
		}
		_record.maskData = _mask.held ? _mask.data : nullptr;
		_record.maskRowBytes = _mask.held ? _mask.rowBytes : 0;
	}

	// Only called for 2-byte samples. It reports at most one problem per call, for the first
	// sample above 32768 in the first row that has one; memcpy reads samples whatever their
	// alignment.
	void ImageExchange::CheckSixteenBitRange(Delivery const& tile) const
	{
		int const samplesPerRow = (tile.rect.right - tile.rect.left) * (tile.hiPlane - tile.loPlane + 1);
		auto sampleAt = [](unsigned char const* row, int i) {
			uint16_t sample;
			std::memcpy(&sample, row + 2 * i, sizeof sample);
			return sample;
		};
		for (int y = 0; y < tile.rect.bottom - tile.rect.top; ++y)
		{
			unsigned char const* row = tile.data + static_cast<std::ptrdiff_t>(y) * tile.rowBytes;
			// The row's largest sample first (a loop that vectorises), then the first one too large.
			uint16_t largest = 0;
			for (int i = 0; i < samplesPerRow; ++i)
				largest = std::max(largest, sampleAt(row, i));
			if (largest <= 32768)
				continue;
			for (int i = 0; i < samplesPerRow; ++i)
				if (sampleAt(row, i) > 32768)
				{
					_reportProblem("committed 16-bit output above 32768 (" + std::to_string(sampleAt(row, i)) + ")");
					return;
				}
		}
	}

	// Nothing is held after an empty output request or Forget. A window is already in the
	// destination, so only a buffer of its own is copied back.
	void ImageExchange::CommitOutput()
	{
		if (!_output.held)
			return;
		if (!_output.inDocument)
			TransferTile(_destination, _output.rect, _output.loPlane, _output.hiPlane - _output.loPlane + 1,
						 _output.data, _output.rowBytes, true);
		if (_destination.BytesPerSample() == 2)
			CheckSixteenBitRange(_output);
		// The same buffer may be committed more than once, for example at an advance and again at
		// the end of the call, but the observer hears of it only once.
		if (_output.generation != _lastCommittedGeneration)
		{
			_observer.Committed(_output.rect);
			_lastCommittedGeneration = _output.generation;
		}
	}

} // namespace Wendale::HostStandin
