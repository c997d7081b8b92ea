// A small filter written straight against the plug-in API, for the host's tests: it
// inverts the filter rectangle tile by tile through advance-state, reports progress,
// honours abort, works in host memory, and keeps its parameters in the descriptor.
//   tiN0 integer  tile size, 1..4096 (default 64; below 1 it is 64, above 4096 it is 4096)
//   tiN1 float    amount: out = in + amount * (full - 2 in), rounded (default 1)
//   tiN2 boolean  also invert the extra channels (default false)
//   tiN3 string   a label, kept as given (default "invert")
#include "PluginAPI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

	// Keys under which the parameters are written to and read from the descriptor.
	WPDescriptorKey const tileSizeKey = WP_FOURCC('t', 'i', 'N', '0');
	WPDescriptorKey const amountKey = WP_FOURCC('t', 'i', 'N', '1');
	WPDescriptorKey const extraKey = WP_FOURCC('t', 'i', 'N', '2');
	WPDescriptorKey const labelKey = WP_FOURCC('t', 'i', 'N', '3');

	// These defaults stay for any key the descriptor lacks.
	struct Parameters
	{
		int32_t tileSize = 64;
		double amount = 1.0;
		bool extraChannels = false;
		std::string label = "invert";
	};

	// Reads the descriptor of the call, when there is one, and disposes of it.
	void LoadParameters(FilterRecord& record, Parameters& parameters)
	{
		WPDescriptorParameters* block = record.descriptorParameters;
		if (!block || !block->descriptor || !block->readProcs)
			return;
		WPReadDescriptorProcs const& read = *block->readProcs;
		WPReadToken token = read.open(block->descriptor, nullptr);
		if (token)
		{
			WPDescriptorKey key;
			WPDescriptorType type;
			int32_t flags;
			// Unknown keys, or known keys of an unexpected type, are passed over without being
			// read.
			while (read.getKey(token, &key, &type, &flags))
			{
				if (key == tileSizeKey && type == kWPDescriptorInteger)
				{
					read.getInteger(token, &parameters.tileSize);
				}
				else if (key == amountKey && type == kWPDescriptorFloat)
				{
					read.getFloat(token, &parameters.amount);
				}
				else if (key == extraKey && type == kWPDescriptorBoolean)
				{
					uint8_t value = 0;
					read.getBoolean(token, &value);
					parameters.extraChannels = value != 0;
				}
				else if (key == labelKey && type == kWPDescriptorString)
				{
					// The string comes as a length byte and then up to 255 characters, so 256
					// bytes holds the longest.
					unsigned char text[256];
					if (read.getString(token, text) == kWPNoError)
						parameters.label.assign(reinterpret_cast<char const*>(text + 1), text[0]);
				}
			}
			read.close(token);
		}
		// The descriptor is disposed even when open gave no token, and nulled so it is not
		// disposed again.
		record.handleProcs->dispose(block->descriptor);
		block->descriptor = nullptr;
	}

	void SaveParameters(FilterRecord& record, Parameters const& parameters)
	{
		WPDescriptorParameters* block = record.descriptorParameters;
		if (!block || !block->writeProcs)
			return;
		WPWriteDescriptorProcs const& write = *block->writeProcs;
		WPWriteToken token = write.open();
		write.putInteger(token, tileSizeKey, parameters.tileSize);
		write.putFloat(token, amountKey, parameters.amount);
		write.putBoolean(token, extraKey, parameters.extraChannels ? 1 : 0);
		unsigned char label[256];
		// The label is cut to 255 bytes to fit the one-byte length.
		label[0] = static_cast<unsigned char>(std::min<std::size_t>(parameters.label.size(), 255));
		std::memcpy(label + 1, parameters.label.data(), label[0]);
		write.putString(token, labelKey, label);
		if (block->descriptor)
			record.handleProcs->dispose(block->descriptor);
		block->descriptor = nullptr;
		// Any old descriptor is disposed and nulled first, so close can store the new handle in
		// its place.
		write.close(token, &block->descriptor);
		block->recordInfo = kWPRecordDialogOptional;
	}

	// The record's rectangles in the width the plug-in works with.
	struct Geometry
	{
		FilterRecord& record;
		bool wide;

		VRect FilterRect() const
		{
			// In wide mode the 32-bit rectangles of bigDocumentData are used; otherwise the 16-bit
			// Rect is widened.
			if (wide)
				return record.bigDocumentData->filterRect;
			Rect const& r = record.filterRect;
			return VRect{r.top, r.left, r.bottom, r.right};
		}
		void SetRequest(VRect const& in, VRect const& out) const
		{
			if (wide)
			{
				record.bigDocumentData->inRect = in;
				record.bigDocumentData->outRect = out;
			}
			else
			{
				// The narrow path casts coordinates to int16_t; it is taken only when there is no
				// bigDocumentData.
				record.inRect = Rect{int16_t(in.top), int16_t(in.left), int16_t(in.bottom), int16_t(in.right)};
				record.outRect = Rect{int16_t(out.top), int16_t(out.left), int16_t(out.bottom), int16_t(out.right)};
			}
		}
		void ZeroRectangles() const
		{
			if (wide)
			{
				WPBigDocumentData& big = *record.bigDocumentData;
				big.inRect = big.outRect = big.filterRect = big.maskRect = VRect{0, 0, 0, 0};
			}
			record.inRect = record.outRect = record.filterRect = record.maskRect = Rect{0, 0, 0, 0};
		}
	};

	template <typename Sample>
	void InvertTile(FilterRecord const& record, VRect const& tile, Parameters const& parameters, Sample* scratch)
	{
		// For an 8-bit value of 200 with amount 0.5, the result is floor(200 + 0.5 * (255 - 400) +
		// 0.5) = floor(128.0) = 128.
		double const full = sizeof(Sample) == 1 ? 255.0 : 32768.0;
		int const planes = record.planes;
		int const colourPlanes = WPPlaneCountOfMode(record.imageMode, static_cast<int16_t>(planes));
		int const changed = parameters.extraChannels ? planes : colourPlanes;
		int const width = tile.right - tile.left;
		for (int y = 0; y < tile.bottom - tile.top; ++y)
		{
			auto const* in = reinterpret_cast<unsigned char const*>(record.inData) + y * record.inRowBytes;
			// One interleaved input row is copied to scratch. Width is at most tileSize, so it
			// fits the tileSize * planes samples allocated.
			std::memcpy(scratch, in, static_cast<std::size_t>(width) * planes * sizeof(Sample));
			auto* out = reinterpret_cast<unsigned char*>(record.outData) + y * record.outRowBytes;
			for (int x = 0; x < width; ++x)
			{
				for (int k = 0; k < planes; ++k)
				{
					double value = scratch[x * planes + k];
					if (k < changed)
						value = std::floor(value + parameters.amount * (full - 2.0 * value) + 0.5);
					Sample const sample = static_cast<Sample>(std::clamp(value, 0.0, full));
					// Output is addressed by column and plane byte steps; memcpy avoids assuming
					// alignment.
					std::memcpy(out + (x * record.outColumnBytes + k * record.outPlaneBytes), &sample, sizeof sample);
				}
			}
		}
	}

	short DoStart(FilterRecord& record)
	{
		int16_t const mode = record.imageMode;
		// Any other image mode is refused before anything is allocated.
		if (mode != kWPModeGrey && mode != kWPModeRGB && mode != kWPModeGrey16 && mode != kWPModeRGB16)
			return kWPErrorReported;
		Parameters parameters;
		LoadParameters(record, parameters);
		// A tile size below 1 becomes 64 and one above 4096 becomes 4096, as the parameter table
		// states.
		if (parameters.tileSize < 1)
			parameters.tileSize = 64;
		parameters.tileSize = std::min(parameters.tileSize, int32_t{4096});

		Geometry const geometry{record, record.bigDocumentData != nullptr};
		if (geometry.wide)
			record.bigDocumentData->pluginUsing32BitCoordinates = 1;

		// Modes at or above kWPModeGrey16 are treated as 2 bytes per sample.
		int const bytesPerSample = mode >= kWPModeGrey16 ? 2 : 1;
		uint64_t const scratchBytes = static_cast<uint64_t>(parameters.tileSize) * record.planes * bytesPerSample;
		PSBuffer* scratch = nullptr;
		WPStatus status = record.bufferProcs->allocate(scratchBytes, &scratch);
		if (status != kWPNoError)
			return status;
		void* scratchAddress = record.bufferProcs->lock(scratch, 0);

		VRect const area = geometry.FilterRect();
		int32_t const size = parameters.tileSize;
		// Ceiling division: an area 130 wide with tiles of 64 gives 3 columns, the last 2 pixels
		// wide.
		int32_t const columns = (area.right - area.left + size - 1) / size;
		int32_t const rows = (area.bottom - area.top + size - 1) / size;
		short result = kWPNoError;
		record.inLoPlane = record.outLoPlane = 0;
		record.inHiPlane = record.outHiPlane = static_cast<int16_t>(record.planes - 1);
		record.inputRate = kWPRateLevel0;
		for (int32_t i = 0; i < columns * rows && result == kWPNoError; ++i)
		{
			VRect tile;
			// Tiles run row by row; the last column and row are cut to the area.
			tile.left = area.left + (i % columns) * size;
			tile.top = area.top + (i / columns) * size;
			tile.right = std::min(tile.left + size, area.right);
			tile.bottom = std::min(tile.top + size, area.bottom);
			geometry.SetRequest(tile, tile);
			// advanceState must succeed before inData and outData can be read for the requested
			// tile.
			status = record.advanceState();
			if (status != kWPNoError)
			{
				// A user cancel is returned as kWPErrorReported; other failures pass through
				// unchanged.
				result = status == kWPUserCancelled ? short{kWPErrorReported} : status;
				break;
			}
			if (bytesPerSample == 1)
				InvertTile(record, tile, parameters, static_cast<uint8_t*>(scratchAddress));
			else
				InvertTile(record, tile, parameters, static_cast<uint16_t*>(scratchAddress));
			record.progressProc(i + 1, columns * rows);
			if (record.abortProc())
				result = kWPErrorReported;
		}
		// The scratch buffer is freed on every path out of the loop, including errors.
		record.bufferProcs->unlock(scratch);
		record.bufferProcs->release(scratch);
		if (result != kWPNoError)
			return result;
		// Rectangles are zeroed and parameters saved only after a run that did not fail.
		geometry.ZeroRectangles();
		SaveParameters(record, parameters);
		return kWPNoError;
	}

	void DoAbout(AboutRecord const& about)
	{
		if (!about.basicSuite)
			return;
		void const* suite = nullptr;
		// If the suite cannot be acquired, About does nothing.
		if (about.basicSuite->acquireSuite(kWPFileListSuiteName, kWPFileListSuiteVersion, &suite) != kWPNoError)
			return;
		static_cast<WPFileListSuite const*>(suite)->browseURL("https://example.com/test-invert");
		about.basicSuite->releaseSuite(kWPFileListSuiteName, kWPFileListSuiteVersion);
	}

} // namespace

extern "C" WP_EXPORT void PluginMain(short selector, FilterRecord* record, long*, short* result)
{
	*result = kWPNoError;
	switch (selector)
	{
		case kWPSelectorAbout:
			// For this selector the record pointer is treated as an AboutRecord.
			DoAbout(*reinterpret_cast<AboutRecord const*>(record));
			break;
		// These phases need no work, so they report no error.
		case kWPSelectorParameters:
		case kWPSelectorPrepare:
		case kWPSelectorContinue:
		case kWPSelectorFinish:
			break;
		case kWPSelectorStart:
			*result = DoStart(*record);
			break;
		// Any selector not listed here gets kWPBadSelector.
		default:
			*result = kWPBadSelector;
	}
}
