#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "CodecSupport.h"
#include "ExifBlock.h"
#include "FileWriter.h"
#include "IccProfile.h"
#include "ImageCodecs.h"
#include "ImageFileError.h"
#include "ImageFileWarnings.h"
#include "PhotoshopResources.h"
#include "SampleScaling.h"
#include "XmpPacket.h"

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr unsigned char kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
		constexpr std::size_t kLargestMarkerPayload = 65533;

		// libjpeg's default error handling ends the process; this one keeps the message and long
		// jumps back to Guarded. Premature end of data is only a warning to libjpeg (it pads the
		// image with grey), but for the host it is a truncated file.
		struct JpegErrors
		{
			jpeg_error_mgr manager{};
			std::jmp_buf jump{};
			char message[JMSG_LENGTH_MAX] = {};
			bool truncated = false;
		};

		void JumpOnError(j_common_ptr info)
		{
			auto* errors = reinterpret_cast<JpegErrors*>(info->err);
			(*info->err->format_message)(info, errors->message);
			std::longjmp(errors->jump, 1);
		}

		// Stops at once: past the end libjpeg would go on decoding zeros for the rest of the
		// scan, which for a progressive file means touching every coefficient of the image.
		void NoteTruncation(j_common_ptr info, int level)
		{
			auto* errors = reinterpret_cast<JpegErrors*>(info->err);
			if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER) &&
				!errors->truncated)
			{
				errors->truncated = true;
				(*info->err->format_message)(info, errors->message);
				std::longjmp(errors->jump, 1);
			}
		}

		void InstallErrors(JpegErrors& errors, jpeg_common_struct& info)
		{
			jpeg_std_error(&errors.manager);
			errors.manager.error_exit = JumpOnError;
			errors.manager.emit_message = NoteTruncation;
			info.err = &errors.manager;
		}

		template <typename Step>
		bool Guarded(JpegErrors& errors, Step&& step)
		{
			if (setjmp(errors.jump))
				return false;
			step();
			return true;
		}

		std::string Reason(JpegErrors const& errors)
		{
			return errors.message[0] == '\0' ? std::string() : std::string(" (") + errors.message + ")";
		}

		// libjpeg's source manager over the source, as its own over a stdio file: a buffer
		// filled as it empties. A file that ends early is finished with an end-of-image marker
		// and a warning (JWRN_JPEG_EOF), an empty one is an error, and so is a read that threw.
		struct JpegSource
		{
			jpeg_source_mgr manager{};
			SourceReads* reads = nullptr;
			bool startOfFile = true;
			JOCTET buffer[4096] = {};
		};

		JpegSource& SourceOf(j_decompress_ptr info)
		{
			return *reinterpret_cast<JpegSource*>(info->src);
		}

		void StartSource(j_decompress_ptr info)
		{
			SourceOf(info).startOfFile = true;
		}

		boolean FillBuffer(j_decompress_ptr info)
		{
			JpegSource& source = SourceOf(info);
			std::size_t got = source.reads->Read(source.buffer, sizeof source.buffer);
			if (got == 0)
			{
				if (source.reads->Failed())
					ERREXIT(info, JERR_FILE_READ);
				if (source.startOfFile)
					ERREXIT(info, JERR_INPUT_EMPTY);
				WARNMS(info, JWRN_JPEG_EOF);
				source.buffer[0] = 0xFF;
				source.buffer[1] = JPEG_EOI;
				got = 2;
			}
			source.manager.next_input_byte = source.buffer;
			source.manager.bytes_in_buffer = got;
			source.startOfFile = false;
			return TRUE;
		}

		void SkipBytes(j_decompress_ptr info, long count)
		{
			jpeg_source_mgr& manager = SourceOf(info).manager;
			if (count <= 0)
				return;
			while (count > static_cast<long>(manager.bytes_in_buffer))
			{
				count -= static_cast<long>(manager.bytes_in_buffer);
				FillBuffer(info);
			}
			manager.next_input_byte += count;
			manager.bytes_in_buffer -= static_cast<std::size_t>(count);
		}

		void EndSource(j_decompress_ptr)
		{
		}

		void InstallSource(jpeg_decompress_struct& info, JpegSource& source, SourceReads& reads)
		{
			source.reads = &reads;
			source.manager.init_source = StartSource;
			source.manager.fill_input_buffer = FillBuffer;
			source.manager.skip_input_data = SkipBytes;
			source.manager.resync_to_restart = jpeg_resync_to_restart;
			source.manager.term_source = EndSource;
			info.src = &source.manager;
		}

		struct Decompressor
		{
			jpeg_decompress_struct info{};
			JOCTET* icc = nullptr;
			explicit Decompressor(JpegErrors& errors)
			{
				InstallErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&info));
				jpeg_create_decompress(&info);
			}
			~Decompressor()
			{
				std::free(icc);
				jpeg_destroy_decompress(&info);
			}
		};

		struct Compressor
		{
			jpeg_compress_struct info{};
			explicit Compressor(JpegErrors& errors)
			{
				InstallErrors(errors, *reinterpret_cast<jpeg_common_struct*>(&info));
				jpeg_create_compress(&info);
			}
			~Compressor() { jpeg_destroy_compress(&info); }
		};

		int ChannelsFor(std::string const& path, J_COLOR_SPACE space)
		{
			switch (space)
			{
				case JCS_GRAYSCALE:
					return 1;
				case JCS_RGB:
				case JCS_YCbCr:
					return 3;
				case JCS_CMYK:
				case JCS_YCCK:
					throw ImageFileError(path, "unsupported colour mode (CMYK)");
				default:
					throw ImageFileError(path,
										 "unsupported colour mode (JPEG colour space " + std::to_string(space) + ")");
			}
		}

		// What libjpeg may allocate for one image: the whole-image coefficient buffers of a
		// progressive file at the size limit (three full-resolution components of 16-bit
		// coefficients), and room for its strip buffers and tables.
		long DecoderMemoryLimit(ImageReadOptions const& options)
		{
			constexpr std::uint64_t kTablesAndStrips = std::uint64_t{64} << 20;
			std::uint64_t const limit =
				std::uint64_t{options.maxMegapixels} * 1000000u * 3 * sizeof(JCOEF) + kTablesAndStrips;
			return static_cast<long>(std::min<std::uint64_t>(limit, LONG_MAX));
		}

		// The problem of a failed decompression: a file that ends early is truncated, running
		// out of memory is said as such.
		std::string DecoderProblem(JpegErrors const& errors)
		{
			if (errors.truncated)
				return "truncated file" + Reason(errors);
			int const code = errors.manager.msg_code;
			if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE)
				return NotEnoughMemoryTo("decode the image");
			return "corrupt image data" + Reason(errors);
		}

		bool HasPrefix(jpeg_saved_marker_ptr marker, void const* prefix, std::size_t size)
		{
			return marker->data_length >= size && std::memcmp(marker->data, prefix, size) == 0;
		}

		std::vector<std::uint8_t> ExifFromMarkers(jpeg_saved_marker_ptr marker)
		{
			for (; marker != nullptr; marker = marker->next)
			{
				if (marker->marker == JPEG_APP0 + 1 && marker->data_length > sizeof kExifPrefix &&
					HasPrefix(marker, kExifPrefix, sizeof kExifPrefix))
					return std::vector<std::uint8_t>(marker->data + sizeof kExifPrefix,
													 marker->data + marker->data_length);
			}
			return {};
		}

		// The payloads of the APP1 segments, for their XMP.
		std::vector<std::vector<std::uint8_t>> App1Payloads(jpeg_saved_marker_ptr marker)
		{
			std::vector<std::vector<std::uint8_t>> payloads;
			for (; marker != nullptr; marker = marker->next)
				if (marker->marker == JPEG_APP0 + 1 && !HasPrefix(marker, kExifPrefix, sizeof kExifPrefix))
					payloads.emplace_back(marker->data, marker->data + marker->data_length);
			return payloads;
		}

		// The payloads of the APP13 segments of Photoshop's resources, without their prefix.
		std::vector<std::vector<std::uint8_t>> PhotoshopResourcesFromMarkers(jpeg_saved_marker_ptr marker)
		{
			std::vector<std::vector<std::uint8_t>> parts;
			for (; marker != nullptr; marker = marker->next)
				if (marker->marker == JPEG_APP0 + 13 &&
					HasPrefix(marker, kPhotoshopSegmentPrefix, sizeof kPhotoshopSegmentPrefix))
					parts.emplace_back(marker->data + sizeof kPhotoshopSegmentPrefix,
									   marker->data + marker->data_length);
			return parts;
		}

		// The APP13 segments holding the image's resource block and IPTC records, the block
		// stating the output's `resolution`; of a block larger than a reader takes, the records
		// alone, with a warning line.
		std::vector<std::vector<std::uint8_t>> PhotoshopSegments(HostImage const& image,
																 std::optional<PrintResolution> const& resolution,
																 std::string const& path)
		{
			std::vector<std::uint8_t> block =
				WithResolution(ResourcesForOutput(image.PhotoshopResources(), image.Iptc()), resolution);
			if (block.size() > kLargestMetadataBytes)
			{
				block = ResourcesForOutput({}, image.Iptc());
				WarnAboutImageFile(path, "Photoshop resources too large for " + path + " (" +
											 MoreThanTheLargestMetadata() +
											 (block.empty() ? "" : " with the IPTC records") + "): left out");
				if (block.size() > kLargestMetadataBytes)
					block.clear();
			}
			std::vector<std::vector<std::uint8_t>> segments;
			constexpr std::size_t kLargestPart = kLargestMarkerPayload - sizeof kPhotoshopSegmentPrefix;
			for (std::size_t at = 0; at < block.size(); at += kLargestPart)
			{
				segments.emplace_back(std::begin(kPhotoshopSegmentPrefix), std::end(kPhotoshopSegmentPrefix));
				segments.back().insert(segments.back().end(), block.begin() + static_cast<std::ptrdiff_t>(at),
									   block.begin() +
										   static_cast<std::ptrdiff_t>(std::min(block.size(), at + kLargestPart)));
			}
			return segments;
		}

		// The resolution of the JFIF header; none without one, and none for libjpeg's default
		// of square pixels without a unit.
		std::optional<PrintResolution> JfifResolution(jpeg_decompress_struct const& info)
		{
			std::optional<ResolutionUnit> const unit = ResolutionUnitOfCode(info.density_unit + 1u);
			if (!info.saw_JFIF_marker || info.X_density == 0 || info.Y_density == 0 || !unit ||
				(*unit == ResolutionUnit::None && info.X_density == info.Y_density))
				return std::nullopt;
			return PrintResolution{static_cast<double>(info.X_density), static_cast<double>(info.Y_density), *unit};
		}

		bool HasIccMarker(jpeg_saved_marker_ptr marker)
		{
			static constexpr char kIccPrefix[] = "ICC_PROFILE";
			for (; marker != nullptr; marker = marker->next)
				if (marker->marker == JPEG_APP0 + 2 && HasPrefix(marker, kIccPrefix, sizeof kIccPrefix))
					return true;
			return false;
		}

	} // namespace

	HostImage ReadJpegImage(ImageSource& source, ImageReadOptions const& options)
	{
		std::string const& path = source.Name();
		SourceReads reads(source);
		JpegSource input;
		JpegErrors errors;
		Decompressor decompressor(errors);
		jpeg_decompress_struct& info = decompressor.info;
		// A read of the source that threw (a stream stopped) fails the read with what it threw.
		auto const guarded = [&](auto&& step) {
			bool const done = Guarded(errors, step);
			if (!done)
				reads.ThrowFailure();
			return done;
		};

		unsigned int iccSize = 0;
		bool iccRead = false;
		if (!guarded([&] {
				InstallSource(info, input, reads);
				jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
				jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
				jpeg_save_markers(&info, JPEG_APP0 + 13, 0xFFFF);
				jpeg_read_header(&info, TRUE);
				iccRead = jpeg_read_icc_profile(&info, &decompressor.icc, &iccSize) == TRUE;
			}))
			throw ImageFileError(path,
								 errors.truncated || errors.manager.msg_code == JERR_OUT_OF_MEMORY // (its segments)
									 ? DecoderProblem(errors)
									 : "not a readable JPEG file" + Reason(errors));
		// saved markers live only until the decompression finishes
		// Checked once the picture has been read: a file refused for its pixels gives one line.
		std::vector<std::uint8_t> exif = ExifFromMarkers(info.marker_list);
		std::vector<std::vector<std::uint8_t>> app1 = App1Payloads(info.marker_list);
		std::vector<std::vector<std::uint8_t>> const resources = PhotoshopResourcesFromMarkers(info.marker_list);
		bool const iccDamaged = !iccRead && HasIccMarker(info.marker_list);
		std::optional<PrintResolution> const resolution = JfifResolution(info);
		if (info.data_precision != 8)
			throw ImageFileError(path, "unsupported bit depth " + std::to_string(info.data_precision));
		int const channels = ChannelsFor(path, info.jpeg_color_space);
		info.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
		CheckImageSize(path, info.image_width, info.image_height, options);
		info.mem->max_memory_to_use = DecoderMemoryLimit(options);

		// A progressive file is taken in whole by jpeg_start_decompress; the image is allocated
		// only once that has gone well.
		if (!guarded([&] { jpeg_start_decompress(&info); }))
			throw ImageFileError(path, DecoderProblem(errors));
		if (info.output_components != channels)
			throw ImageFileError(path, "corrupt image data (unexpected colour components)");
		HostImage image = MakeImageFor(path, info.output_width, info.output_height, channels, 8, options);
		if (!guarded([&] {
				while (info.output_scanline < info.output_height)
				{
					JSAMPROW row = image.Row(static_cast<int>(info.output_scanline));
					jpeg_read_scanlines(&info, &row, 1);
				}
				jpeg_finish_decompress(&info);
			}))
			throw ImageFileError(path, DecoderProblem(errors));

		image.SetExif(ReadableExifBlock(std::move(exif), path));
		image.SetResolution(resolution);
		JpegXmp xmp = XmpFromJpegSegments(std::move(app1), path);
		image.SetXmp(std::move(xmp.packet));
		image.SetExtendedXmp(std::move(xmp.extension));
		PhotoshopMetadata photoshop = ReadableJpegPhotoshopResources(resources, path);
		image.SetPhotoshopResources(std::move(photoshop.resources));
		image.SetIptc(std::move(photoshop.iptc));
		if (iccDamaged)
			WarnIccProfileLeftOut(path, "its parts do not fit together");
		if (decompressor.icc != nullptr)
			image.SetIccProfile(
				ReadableIccProfile(std::vector<std::uint8_t>(decompressor.icc, decompressor.icc + iccSize), path));
		return image;
	}

	void WriteJpegImage(HostImage const& image, FileWriter& file, ImageWriteOptions const& options)
	{
		std::string const& path = file.Name();
		RequireImageToWrite(image, path);
		int const colour = image.ColourChannels();
		std::vector<std::uint8_t> exifMarker =
			ExifBlockForOutput(image.Exif(), kLargestMarkerPayload - sizeof kExifPrefix, path);
		if (!exifMarker.empty())
			exifMarker.insert(exifMarker.begin(), std::begin(kExifPrefix), std::end(kExifPrefix));
		// The resolution goes into a JFIF header unless the EXIF data state it.
		std::optional<PrintResolution> const resolution = ResolutionToWrite(image);
		bool const writeJfif =
			exifMarker.empty() ||
			(resolution &&
			 !ResolutionInExif(std::vector<std::uint8_t>(exifMarker.begin() + sizeof kExifPrefix, exifMarker.end())));
		JpegXmpSegments const xmpMarkers = JpegSegmentsForXmp(image.Xmp(), image.ExtendedXmp(), path);
		std::vector<std::vector<std::uint8_t>> const photoshopMarkers = PhotoshopSegments(image, resolution, path);
		// as many segments as the profile's parts may count
		constexpr std::size_t kLargestIccProfile = 255 * (kLargestMarkerPayload - 14);
		bool const writeIcc = !image.IccProfile().empty() && image.IccProfile().size() <= kLargestIccProfile;
		if (image.IccProfile().size() > kLargestIccProfile)
			WarnAboutImageFile(path, "ICC profile too large for " + path + ": left out");
		if (HasTransparency(image)) // (an alpha channel wholly opaque loses nothing)
			WarnAboutImageFile(path,
							   "its transparency (alpha channel) is left out of " + path + ": a JPEG file holds none");
		std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()) * colour);
		JSAMPROW rowPointer = row.data();

		JpegErrors errors;
		Compressor compressor(errors);
		jpeg_compress_struct& info = compressor.info;

		bool const written = Guarded(errors, [&] {
			jpeg_stdio_dest(&info, file.Stream());
			info.image_width = static_cast<JDIMENSION>(image.Width());
			info.image_height = static_cast<JDIMENSION>(image.Height());
			info.input_components = colour;
			info.in_color_space = colour == 1 ? JCS_GRAYSCALE : JCS_RGB;
			jpeg_set_defaults(&info);
			jpeg_set_quality(&info, options.jpegQuality, TRUE);
			// The standard Huffman tables, so that each row is coded as it comes: tables made
			// for the image (a file a few percent smaller) would need every coefficient of it
			// held first, two bytes a sample.
			info.optimize_coding = FALSE;
			info.comp_info[0].h_samp_factor = 1; // no chroma subsampling
			info.comp_info[0].v_samp_factor = 1;
			info.write_JFIF_header = writeJfif ? TRUE : FALSE;
			if (resolution)
			{
				PrintResolution const density = JfifDensity(*resolution);
				info.density_unit = static_cast<UINT8>(CodeOfResolutionUnit(density.unit) - 1);
				info.X_density = static_cast<UINT16>(density.x);
				info.Y_density = static_cast<UINT16>(density.y);
			}
			jpeg_start_compress(&info, TRUE);
			if (!exifMarker.empty())
				jpeg_write_marker(&info, JPEG_APP0 + 1, exifMarker.data(),
								  static_cast<unsigned int>(exifMarker.size()));
			for (std::size_t i = 0; i < xmpMarkers.Count(); ++i)
			{
				std::vector<std::uint8_t> const marker = xmpMarkers.Segment(i);
				jpeg_write_marker(&info, JPEG_APP0 + 1, marker.data(), static_cast<unsigned int>(marker.size()));
			}
			if (writeIcc)
				jpeg_write_icc_profile(&info, image.IccProfile().data(),
									   static_cast<unsigned int>(image.IccProfile().size()));
			for (std::vector<std::uint8_t> const& marker : photoshopMarkers)
				jpeg_write_marker(&info, JPEG_APP0 + 13, marker.data(), static_cast<unsigned int>(marker.size()));
			std::size_t const pixels = static_cast<std::size_t>(image.Width());
			while (info.next_scanline < info.image_height)
			{
				int const y = static_cast<int>(info.next_scanline);
				for (std::size_t x = 0; x < pixels; ++x)
				{
					for (int c = 0; c < colour; ++c)
					{
						std::size_t const source = x * image.Channels() + c;
						row[x * colour + c] =
							image.BitDepth() == 16
								? Host16To8(
									  image.Samples16()[image.SamplesPerRow() * static_cast<std::size_t>(y) + source])
								: image.Row(y)[source];
					}
				}
				jpeg_write_scanlines(&info, &rowPointer, 1);
				RowWritten(options, path, y + 1, image.Height());
			}
			jpeg_finish_compress(&info);
		});
		if (!written)
			throw ImageFileError(path, file.WriteProblem(errors.message));
		file.Close();
	}

} // namespace Wendale::ImageIO
