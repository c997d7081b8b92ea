/*
 * Drives a filter bundle as a host does. A run copies the document into a destination, builds an
 * ImageExchange over source and destination, and fills the filter record, big-document block and
 * scripting block. Call invokes the entry point, then AfterCall commits output and checks for
 * leaks and unbalanced suites. Run sequences the selectors and advances the exchange before each
 * continue. EndRun reads the descriptor back, swaps or blends the output into the document, and
 * keeps the destination for inspection. The constructor registers the internals as the
 * process-wide active host and refuses a second one.
 */
#include "HostInternals.h"

#if WENDALE_HOST_HAS_URL_OPENER
#include "InternetConfig.h"
#endif

#include <cstring>
#include <stdexcept>

namespace Wendale::HostStandin
{

	namespace
	{

		// A plug-in that keeps asking for data after this many continue calls is stuck.
		int const continueLimit = 1 << 20;

		// Without URL-opener support it answers false, so every address counts as not opened.
		// ICStop runs whether or not the launch succeeded.
		bool OpenWithInternetConfig(std::string const& address)
		{
#if WENDALE_HOST_HAS_URL_OPENER
			ICInstance instance = nullptr;
			if (ICStart(&instance, MakeFourCharCode("WNDH")) != noErr)
				return false;
			OSStatus const status =
				ICLaunchURL(instance, nullptr, address.data(), static_cast<long>(address.size()), nullptr, nullptr);
			ICStop(instance);
			return status == noErr;
#else
			(void)address;
			return false;
#endif
		}

		// Casts each coordinate to 16 bits. BeginRun refuses documents above INT16_MAX per axis
		// unless the big-document block, which carries the 32-bit values, is offered.
		Rect Narrow(VRect const& r)
		{
			return Rect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
						static_cast<int16_t>(r.right)};
		}

		// result may be the source itself: each sample is read before it is written.
		template <typename Sample>
		void BlendThroughSelection(Document const& source, Document const& destination, Document& result)
		{
			// A selection value m of 0 keeps the source and 255 takes the destination; the + 127
			// rounds. Example: s = 200, d = 100, m = 128 gives (25400 + 12800 + 127) / 255 = 150.
			// The pointers step once per plane of each pixel.
			int const planes = source.Planes();
			for (int y = 0; y < source.Height(); ++y)
			{
				auto const* s = reinterpret_cast<Sample const*>(source.Data() + y * source.RowBytes());
				auto const* d = reinterpret_cast<Sample const*>(destination.Data() + y * destination.RowBytes());
				auto* r = reinterpret_cast<Sample*>(result.Data() + y * result.RowBytes());
				for (int x = 0; x < source.Width(); ++x)
				{
					uint32_t const m = source.SelectionAt(x, y);
					for (int k = 0; k < planes; ++k, ++s, ++d, ++r)
						*r = static_cast<Sample>((uint32_t{*s} * (255 - m) + uint32_t{*d} * m + 127) / 255);
				}
			}
		}

	} // namespace

	// Reads the delivery policy from the host's options, which the host's constructor has set
	// before it makes the internals.
	HostStandin::Internals::Internals(HostStandin& host, HostObserver& observer)
		: host(host), observer(observer),
		  memory([this](std::string const& what) { Problem(what); }, host.Options().delivery, observer),
		  urlOpener(OpenWithInternetConfig)
	{
	}

	void HostStandin::Internals::Problem(std::string const& what)
	{
		std::lock_guard<std::mutex> lock(problemMutex);
		problems.push_back(what);
	}

	HostStandin::HostStandin(Document& document, HostOptions options, HostObserver* observer)
		: _document(document), _options(std::move(options))
	{
		// Nothing to be told: an observer that does nothing.
		static HostObserver nobody;
		if (ActiveHost())
			throw std::logic_error("only one host stand-in may exist at a time");
		if (this->_options.bufferAddressOffset >= 64)
			throw std::invalid_argument("the buffer address offset must be below 64");
		_inner = std::make_unique<Internals>(*this, observer ? *observer : nobody);
		SetActiveHost(_inner.get());
	}

	// Clears the process-wide pointer before the internals are destroyed, so callbacks can no
	// longer reach them.
	HostStandin::~HostStandin()
	{
		SetActiveHost(nullptr);
	}

	void HostStandin::BeginRun()
	{
		if (!_options.bigDocument && (_document.Width() > INT16_MAX || _document.Height() > INT16_MAX))
			throw std::runtime_error("a document this large needs big-document coordinates");
		Internals& in = *_inner;
		in.source = &_document;
		in.lastDestination.reset(); // before the new copy is made, so that two never coexist
		in.destinationIsDocument = false;
		in.destination = std::make_unique<Document>(_document);
		in.exchange =
			std::make_unique<ImageExchange>(*in.source, *in.destination, _record, _bigDocument, _options, in.observer,
											[&in](std::string const& what) { in.Problem(what); });
		in.recordedDescriptor.reset();
		in.observer.RunBegan();

		// The record is zeroed and its callbacks installed again on every run, so nothing from an
		// earlier run survives.
		VRect const filterRect = _document.FilterRect();
		_record = FilterRecord{};
		InstallCallbacks(in, _record);
		_record.imageSize = WPSize16{static_cast<int16_t>(_document.Width()), static_cast<int16_t>(_document.Height())};
		_record.planes = static_cast<int16_t>(_document.Planes());
		_record.imageMode = _document.Mode();
		_record.inLayerPlanes = 0;
		_record.inNonLayerPlanes = static_cast<int16_t>(_document.ColourPlanes());
		_record.filterRect = Narrow(filterRect);
		_record.hostSupportsPadding = _options.hostSupportsPadding ? 1 : 0;
		_record.platformData = _options.platformData;
		_record.hostSignature = _options.hostSignature;
		_record.haveMask = _document.HasSelection() ? 1 : 0;

		_bigDocument = WPBigDocumentData{};
		_bigDocument.imageSize = WPSize32{_document.Width(), _document.Height()};
		_bigDocument.filterRect = filterRect;
		_record.bigDocumentData = _options.bigDocument ? &_bigDocument : nullptr;

		_descriptorBlock = WPDescriptorParameters{};
		_descriptorBlock.version = 1;
		_descriptorBlock.playInfo = _options.playInfo;
		_descriptorBlock.recordInfo = -1; // not yet said by the plug-in
		_descriptorBlock.writeProcs = &in.writeProcs;
		_descriptorBlock.readProcs = &in.readProcs;
		// The handle is made whenever a descriptor is set. EndRun disposes of it only when the
		// block is offered.
		if (_options.descriptor)
			_descriptorBlock.descriptor = in.memory.NewHandle(_options.descriptor->ToText());
		in.givenDescriptor = _descriptorBlock.descriptor;
		_record.descriptorParameters = _options.descriptorBlock ? &_descriptorBlock : nullptr;

		_aboutRecord = AboutRecord{_options.platformData, &in.basicSuite};
	}

	// A selector other than continue starts with no requests and no buffers; continue keeps them
	// because Run has just served them.
	void HostStandin::ClearRequests()
	{
		_record.inRect = _record.outRect = _record.maskRect = Rect{0, 0, 0, 0};
		_bigDocument.inRect = _bigDocument.outRect = _bigDocument.maskRect = VRect{0, 0, 0, 0};
		_record.inputRate = _record.maskRate = 0;
		_record.inLoPlane = _record.inHiPlane = _record.outLoPlane = _record.outHiPlane = 0;
		_record.inData = _record.outData = _record.maskData = nullptr;
		_record.inRowBytes = _record.outRowBytes = _record.maskRowBytes = 0;
		_record.inColumnBytes = _record.inPlaneBytes = _record.outColumnBytes = _record.outPlaneBytes = 0;
		_record.inputPadding = 0;
		_inner->exchange->Forget();
	}

	short HostStandin::Call(PluginBundle const& plugin, short selector)
	{
		Internals& in = *_inner;
		// Begins a run lazily, so Call can be used without Run.
		if (!in.exchange || !in.source)
			BeginRun();
		if (selector != kWPSelectorContinue)
			ClearRequests();
		in.inCall = true;
		in.callingThread = std::this_thread::get_id();
		short result = 0;
		long data = 0;
		// About receives the about record in place of the filter record.
		FilterRecord* block = selector == kWPSelectorAbout ? reinterpret_cast<FilterRecord*>(&_aboutRecord) : &_record;
		try
		{
			plugin.EntryPoint()(selector, block, &data, &result);
		}
		catch (...)
		{
			in.Problem("an exception escaped the entry point");
			result = kWPErrorReported;
		}
		AfterCall();
		return result;
	}

	void HostStandin::AfterCall()
	{
		Internals& in = *_inner;
		// Commits whatever the plug-in wrote into the current output request since the last
		// advance.
		in.exchange->CommitOutput();
		in.memory.ReportLeakedBuffers();
		ForgetDescriptorTokens(in);
		// Resets the count so the next call starts balanced and the leak is reported once.
		if (in.suiteAcquisitions != 0)
		{
			in.Problem("suites still acquired when the call ended");
			in.suiteAcquisitions = 0;
		}
		in.inCall = false;
	}

	bool HostStandin::RecordAsksForData() const
	{
		return _inner->exchange->AsksForData();
	}

	short HostStandin::Run(PluginBundle const& plugin)
	{
		// Discards, unapplied, any run left open by Call.
		EndRun(false);
		BeginRun();
		// The parameters dialog is skipped only when a scripting block is offered and its play
		// info asks for no dialog.
		bool const wantsDialog = !_options.descriptorBlock || _options.playInfo == kWPPlayWithDialog;
		short result = wantsDialog ? Call(plugin, kWPSelectorParameters) : short{0};
		if (result == 0)
			result = Call(plugin, kWPSelectorPrepare);
		if (result == 0)
			result = Call(plugin, kWPSelectorStart);
		for (int continues = 0; result == 0 && RecordAsksForData(); ++continues)
		{
			// continueLimit is 1 << 20, that is 1048576 continue calls.
			if (continues == continueLimit)
			{
				_inner->Problem("the plug-in kept asking for data");
				result = kWPBadParameter;
				break;
			}
			std::string why;
			WPStatus const status = _inner->exchange->Advance(why);
			if (status != kWPNoError)
			{
				_inner->Problem("the host could not serve the request: " + why);
				result = status;
				break;
			}
			result = Call(plugin, kWPSelectorContinue);
		}
		if (result == 0)
			result = Call(plugin, kWPSelectorFinish);
		EndRun(result == 0);
		return result;
	}

	void HostStandin::EndRun(bool applyOutput)
	{
		Internals& in = *_inner;
		if (!in.source)
			return;
		// The descriptor is read back only when the block was offered. A handle that fails to
		// parse is reported but still disposed, and recordedDescriptor stays empty since BeginRun
		// reset it.
		WPHandle const held = _options.descriptorBlock ? _descriptorBlock.descriptor : nullptr;
		if (held)
		{
			if (in.memory.IsHandle(held))
			{
				try
				{
					in.recordedDescriptor = Descriptor::FromText(in.memory.HandleBytes(held));
				}
				catch (std::runtime_error const&)
				{
					in.Problem("the scripting block holds a handle that is not a descriptor");
				}
				in.memory.DisposeHandle(held);
			}
			else
			{
				in.Problem("the scripting block holds a handle the host did not make (or one already disposed)");
			}
			_descriptorBlock.descriptor = nullptr;
		}
		// Without a selection the destination's pixels become the document's as they are;
		// the source's are released with the destination.
		bool const handedOver = applyOutput && !in.source->HasSelection();
		// With a selection the document is blended in place, with the 8-bit or 16-bit sample type
		// chosen by the document's sample size.
		if (handedOver)
			_document.SwapPixels(*in.destination);
		else if (applyOutput && _document.BytesPerSample() == 1)
			BlendThroughSelection<uint8_t>(*in.source, *in.destination, _document);
		else if (applyOutput)
			BlendThroughSelection<uint16_t>(*in.source, *in.destination, _document);
		// Clears a pending abort so it does not carry into the next run.
		in.userAbort = false;
		// The destination stays for inspection until the next run (in the document itself
		// when it was handed over).
		in.exchange.reset();
		in.source = nullptr;
		in.lastDestination.reset();
		if (handedOver)
			in.destination.reset();
		else
			in.lastDestination = std::move(in.destination);
		in.destinationIsDocument = handedOver;
	}

	void HostStandin::RequestAbort()
	{
		_inner->userAbort.store(true);
	}

	void HostStandin::SetURLOpener(std::function<bool(std::string const&)> opener)
	{
		_inner->urlOpener = std::move(opener);
	}

	Document const& HostStandin::Destination() const
	{
		// Prefers the run in progress, then the document when the last run handed its pixels over,
		// then the last run's destination.
		Document const* d = _inner->destination             ? _inner->destination.get()
							: _inner->destinationIsDocument ? &_document
															: _inner->lastDestination.get();
		if (!d)
			throw std::logic_error("no run has begun");
		return *d;
	}

	BufferStatistics HostStandin::Buffers() const
	{
		return _inner->memory.Statistics();
	}
	int HostStandin::LiveHandles() const
	{
		return _inner->memory.LiveHandles();
	}
	std::optional<Descriptor> const& HostStandin::RecordedDescriptor() const
	{
		return _inner->recordedDescriptor;
	}

	std::vector<std::string> HostStandin::Problems() const
	{
		// Returns a copy taken under the lock, since callbacks may append from other threads.
		std::lock_guard<std::mutex> lock(_inner->problemMutex);
		return _inner->problems;
	}

} // namespace Wendale::HostStandin
