#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <tiffio.h>

#include "CodecSupport.h"
#include "ExifBlock.h"
#include "FileWriter.h"
#include "IccProfile.h"
#include "ImageCodecs.h"
#include "ImageFileError.h"
#include "ImageFileWarnings.h"
#include "PhotoshopResources.h"
#include "TiffPictures.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		void KeepGlobalError(char const* module, char const* format, va_list arguments);
		void IgnoreGlobalWarning(char const*, char const*, va_list)
		{
		}

		// libtiff reports through handlers; these keep the first error of one open file instead
		// of printing it, and silence warnings, so that a user sees one line per problem. The
		// few reports libtiff makes without a file (and its process-wide handlers) go to the
		// messages of the file this thread is reading or writing.
		struct TiffMessages
		{
			TiffMessages() : previous(_current)
			{
				static bool const installed = [] {
					TIFFSetErrorHandler(KeepGlobalError);
					TIFFSetWarningHandler(IgnoreGlobalWarning);
					return true;
				}();
				(void)installed;
				_current = this;
			}
			~TiffMessages() { _current = previous; }
			TiffMessages(TiffMessages const&) = delete;
			TiffMessages& operator=(TiffMessages const&) = delete;

			std::string firstError;
			TiffMessages* previous;
			static thread_local TiffMessages* _current;
		};
		thread_local TiffMessages* TiffMessages::_current = nullptr;

		int KeepError(TIFF*, void* userData, char const* module, char const* format, va_list arguments)
		{
			auto* messages = static_cast<TiffMessages*>(userData);
			if (messages != nullptr && messages->firstError.empty())
			{
				char text[512];
				std::vsnprintf(text, sizeof text, format, arguments);
				messages->firstError = text;
				if (module != nullptr && *module != '\0' && messages->firstError.find(module) == std::string::npos)
					messages->firstError = std::string(module) + ": " + messages->firstError;
			}
			return 1;
		}

		int IgnoreWarning(TIFF*, void*, char const*, char const*, va_list)
		{
			return 1;
		}

		void KeepGlobalError(char const* module, char const* format, va_list arguments)
		{
			KeepError(nullptr, TiffMessages::_current, module, format, arguments);
		}

		struct TiffCloser
		{
			void operator()(TIFF* tiff) const { TIFFClose(tiff); }
		};
		using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

		// Opens with libtiff, its messages kept in `messages`; `open` is given the options.
		template <typename Open>
		TIFF* OpenWithMessages(TiffMessages& messages, Open&& open)
		{
			TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
			TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &messages);
			TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
			TIFF* tiff = open(options);
			TIFFOpenOptionsFree(options);
			return tiff;
		}

		// libtiff's file procedures over the writer's descriptor: its writes go through the
		// writer, which keeps the reason of a refused one.
		tmsize_t ReadFromWriter(thandle_t handle, void* data, tmsize_t size)
		{
			return ::read(static_cast<FileWriter*>(handle)->Descriptor(), data, static_cast<std::size_t>(size));
		}
		tmsize_t WriteToWriter(thandle_t handle, void* data, tmsize_t size)
		{
			return static_cast<FileWriter*>(handle)->Write(data, static_cast<std::size_t>(size)) ? size : -1;
		}
		toff_t SeekInWriter(thandle_t handle, toff_t offset, int whence)
		{
			return static_cast<toff_t>(
				::lseek(static_cast<FileWriter*>(handle)->Descriptor(), static_cast<off_t>(offset), whence));
		}
		int LeaveOpen(thandle_t)
		{
			return 0; // its owner closes the file
		}
		toff_t SizeOfWriter(thandle_t handle)
		{
			struct stat status
			{
			};
			return ::fstat(static_cast<FileWriter*>(handle)->Descriptor(), &status) == 0
					   ? static_cast<toff_t>(status.st_size)
					   : 0;
		}
		int MapNothing(thandle_t, void**, toff_t*)
		{
			return 0;
		}
		void UnmapNothing(thandle_t, void*, toff_t)
		{
		}

		TiffHandle OpenTiffToWrite(std::string const& path, char const* mode, FileWriter& writer,
								   TiffMessages& messages)
		{
			TIFF* tiff = OpenWithMessages(messages, [&](TIFFOpenOptions* options) {
				return TIFFClientOpenExt(path.c_str(), mode, &writer, ReadFromWriter, WriteToWriter, SeekInWriter,
										 LeaveOpen, SizeOfWriter, MapNothing, UnmapNothing, options);
			});
			if (tiff == nullptr)
				throw ImageFileError(path, writer.WriteProblem(messages.firstError));
			return TiffHandle(tiff);
		}

		// libtiff's file procedures over a file read at any offset, as over a descriptor of its
		// own: reads from a position of their own, the file mapped where it can be. A view of the
		// file (`view`) is not mapped, so that the pages it reads are not kept in the process, and
		// its small reads take what one read of kReadAhead bytes fetched where they fall within
		// it (libtiff reads a directory's count, its entries and its link one after the other);
		// it gives libtiff a header of its own (`header`, `headerBytes` of it), which libtiff's
		// first reads take in place of the file's: libtiff reads it once, as it opens the view,
		// and every later read, of a value that lies in those bytes among them, takes the file's.
		constexpr std::size_t kReadAhead = 4096;
		struct TiffInput
		{
			ByteSource const& file;
			std::uint64_t position = 0;
			bool view = false;
			std::uint8_t header[16] = {};
			std::size_t headerBytes = 0;
			std::uint8_t ahead[kReadAhead] = {};
			std::uint64_t aheadAt = 0, aheadBytes = 0;
		};

		// Copies `length` bytes at `at` of the input's file; throws TiffStructureError as the file's
		// reads do.
		void ReadInput(TiffInput& input, std::uint64_t at, std::size_t length, std::uint8_t* out)
		{
			if (!input.view || length >= kReadAhead)
				return input.file.Read(at, length, out);
			if (at < input.aheadAt || at - input.aheadAt + length > input.aheadBytes)
			{
				input.aheadBytes = 0;
				std::uint64_t const bytes = std::min<std::uint64_t>(kReadAhead, input.file.Size() - at);
				input.file.Read(at, static_cast<std::size_t>(bytes), input.ahead);
				input.aheadAt = at;
				input.aheadBytes = bytes;
			}
			std::memcpy(out, input.ahead + (at - input.aheadAt), length);
		}

		tmsize_t ReadFromInput(thandle_t handle, void* data, tmsize_t size)
		{
			auto* input = static_cast<TiffInput*>(handle);
			std::uint64_t const end = input->file.Size();
			std::uint64_t const length =
				input->position >= end
					? 0
					: std::min<std::uint64_t>(static_cast<std::uint64_t>(size), end - input->position);
			try
			{
				ReadInput(*input, input->position, static_cast<std::size_t>(length), static_cast<std::uint8_t*>(data));
			}
			catch (TiffStructureError const&)
			{
				return -1;
			}
			if (input->position < input->headerBytes)
			{
				std::size_t const from = static_cast<std::size_t>(input->position);
				std::size_t const bytes =
					std::min<std::size_t>(static_cast<std::size_t>(length), input->headerBytes - from);
				std::memcpy(data, input->header + from, bytes);
				if (from + bytes == input->headerBytes)
					input->headerBytes = 0; // (the header read)
			}
			input->position += length;
			return static_cast<tmsize_t>(length);
		}
		tmsize_t WriteNothing(thandle_t, void*, tmsize_t)
		{
			return -1;
		}
		toff_t SeekInInput(thandle_t handle, toff_t offset, int whence)
		{
			auto* input = static_cast<TiffInput*>(handle);
			std::uint64_t const from = whence == SEEK_CUR   ? input->position
									   : whence == SEEK_END ? input->file.Size()
															: 0;
			// as lseek: no position past what a file offset holds
			if (offset > static_cast<std::uint64_t>(INT64_MAX) - from)
				return static_cast<toff_t>(-1);
			input->position = from + offset;
			return input->position;
		}
		toff_t SizeOfInput(thandle_t handle)
		{
			return static_cast<TiffInput*>(handle)->file.Size();
		}
		int MapInput(thandle_t handle, void** base, toff_t* size)
		{
			ByteSource const& file = static_cast<TiffInput*>(handle)->file;
			std::uint8_t const* mapped = file.Mapped();
			if (mapped == nullptr)
				return 0;
			*base = const_cast<std::uint8_t*>(mapped);
			*size = file.Size();
			return 1;
		}

		TiffHandle OpenTiffToRead(std::string const& path, TiffInput& input, TiffMessages& messages)
		{
			TIFF* tiff = OpenWithMessages(messages, [&](TIFFOpenOptions* options) {
				return TIFFClientOpenExt(path.c_str(), "r", &input, ReadFromInput, WriteNothing, SeekInInput, LeaveOpen,
										 SizeOfInput, MapInput, UnmapNothing, options);
			});
			if (tiff == nullptr)
				throw ImageFileError(path, messages.firstError.empty()
											   ? "cannot open TIFF file"
											   : "not a readable TIFF file (" + messages.firstError + ")");
			return TiffHandle(tiff);
		}

		[[noreturn]] void ThrowReadError(std::string const& path, TiffMessages const& messages)
		{
			throw ImageFileError(path,
								 "corrupt or truncated image data" +
									 (messages.firstError.empty() ? std::string() : " (" + messages.firstError + ")"));
		}

		// The number of colour channels of a photometric interpretation the host can take, or an
		// unsupported-mode error.
		int ColourChannelsOf(std::string const& path, TIFF* tiff, std::uint16_t photometric)
		{
			switch (photometric)
			{
				case PHOTOMETRIC_MINISBLACK:
					return 1;
				case PHOTOMETRIC_RGB:
					return 3;
				case PHOTOMETRIC_YCBCR:
				{
					std::uint16_t compression = COMPRESSION_NONE;
					TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
					if (compression == COMPRESSION_JPEG &&
						TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) == 1)
						return 3;
					throw ImageFileError(path, "unsupported colour mode (YCbCr)");
				}
				case PHOTOMETRIC_PALETTE:
					throw ImageFileError(path, "unsupported colour mode (indexed colour)");
				case PHOTOMETRIC_SEPARATED:
					throw ImageFileError(path, "unsupported colour mode (CMYK)");
				case PHOTOMETRIC_CIELAB:
				case PHOTOMETRIC_ICCLAB:
				case PHOTOMETRIC_ITULAB:
					throw ImageFileError(path, "unsupported colour mode (Lab)");
				case PHOTOMETRIC_MINISWHITE:
					throw ImageFileError(path, "unsupported colour mode (white-is-zero greyscale)");
				default:
					throw ImageFileError(path, "unsupported colour mode (photometric interpretation " +
												   std::to_string(photometric) + ")");
			}
		}

		void ReadStrips(std::string const& path, TIFF* tiff, HostImage& image, bool separatePlanes,
						TiffMessages& messages)
		{
			if (!separatePlanes)
			{
				if (static_cast<std::size_t>(TIFFScanlineSize64(tiff)) != image.RowBytes())
					ThrowReadError(path, messages);
				for (int y = 0; y < image.Height(); ++y)
					if (TIFFReadScanline(tiff, image.Row(y), static_cast<std::uint32_t>(y), 0) < 0)
						ThrowReadError(path, messages);
				return;
			}
			std::size_t const bytes = image.BytesPerSample();
			std::vector<std::uint8_t> plane(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
			if (plane.size() != static_cast<std::size_t>(image.Width()) * bytes)
				ThrowReadError(path, messages);
			for (int c = 0; c < image.Channels(); ++c)
			{
				for (int y = 0; y < image.Height(); ++y)
				{
					if (TIFFReadScanline(tiff, plane.data(), static_cast<std::uint32_t>(y),
										 static_cast<std::uint16_t>(c)) < 0)
						ThrowReadError(path, messages);
					std::uint8_t* row = image.Row(y);
					for (int x = 0; x < image.Width(); ++x)
						std::memcpy(row + (static_cast<std::size_t>(x) * image.Channels() + c) * bytes,
									plane.data() + x * bytes, bytes);
				}
			}
		}

		// Tiles may reach past a small image, but never by more than this: the tile buffer is
		// allocated before any data is read, so a damaged tile size must not decide its size.
		constexpr std::uint64_t kLargestTileBeyondImage = std::uint64_t{1} << 22;

		void ReadTiles(std::string const& path, TIFF* tiff, HostImage& image, TiffMessages& messages)
		{
			std::uint32_t tileWidth = 0, tileHeight = 0;
			TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
			TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
			std::size_t const pixelBytes = image.Channels() * image.BytesPerSample();
			std::uint64_t const tileBytes = std::uint64_t{tileWidth} * tileHeight * pixelBytes;
			if (tileBytes > std::max<std::uint64_t>(image.RowBytes() * image.Height(), kLargestTileBeyondImage))
				throw ImageFileError(path, "invalid tile size " + std::to_string(tileWidth) + "x" +
											   std::to_string(tileHeight) + " for a " + std::to_string(image.Width()) +
											   "x" + std::to_string(image.Height()) + " image");
			if (tileWidth == 0 || tileHeight == 0 || static_cast<std::uint64_t>(TIFFTileSize64(tiff)) != tileBytes)
				ThrowReadError(path, messages);
			std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize64(tiff)));
			auto const width = static_cast<std::uint32_t>(image.Width()),
					   height = static_cast<std::uint32_t>(image.Height());
			for (std::uint32_t ty = 0; ty < height; ty += tileHeight)
			{
				for (std::uint32_t tx = 0; tx < width; tx += tileWidth)
				{
					if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, 0) < 0)
						ThrowReadError(path, messages);
					std::uint32_t const columns = std::min(tileWidth, width - tx),
										rows = std::min(tileHeight, height - ty);
					for (std::uint32_t r = 0; r < rows; ++r)
						std::memcpy(image.Row(static_cast<int>(ty + r)) + tx * pixelBytes,
									tile.data() + r * tileWidth * pixelBytes, columns * pixelBytes);
				}
			}
		}

		// Associated (premultiplied) alpha to straight alpha, the host's form: each colour
		// sample divided by its pixel's opacity, rounded; a transparent pixel's colour is 0.
		template <typename Sample>
		void UnpremultiplyAlpha(Sample* samples, std::size_t pixels, int channels, std::uint32_t full)
		{
			for (std::size_t p = 0; p < pixels; ++p)
			{
				Sample* pixel = samples + p * static_cast<std::size_t>(channels);
				std::uint32_t const alpha = pixel[channels - 1];
				for (int c = 0; c < channels - 1; ++c)
				{
					std::uint32_t const straight =
						alpha == 0 ? 0 : (std::uint32_t{pixel[c]} * full + alpha / 2) / alpha;
					pixel[c] = static_cast<Sample>(std::min(straight, full));
				}
			}
		}

		bool HasAssociatedAlpha(TIFF* tiff)
		{
			std::uint16_t count = 0;
			std::uint16_t const* kinds = nullptr;
			return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count >= 1 && kinds != nullptr &&
				   kinds[0] == EXTRASAMPLE_ASSOCALPHA;
		}

		// Whether a directory (of a file's chain past the first) holds a thumbnail of the picture
		// rather than a page: a reduced-resolution image (NewSubfileType with bit 0 set, or the
		// older SubfileType 2) or an old-style JPEG thumbnail (JPEGInterchangeFormat without
		// strips or tiles), as EXIF's IFD1 holds one.
		bool IsThumbnail(TiffDirectory const& directory, ByteOrder order)
		{
			auto const number = [&](std::uint16_t tag) {
				std::vector<std::uint32_t> const numbers = TiffNumbers(directory.Find(tag), order);
				return numbers.empty() ? 0 : numbers.front();
			};
			return (number(TiffTag::kNewSubfileType) & 1) != 0 || number(TiffTag::kSubfileType) == 2 ||
				   (directory.Find(TiffTag::kJpegInterchangeFormat) != nullptr &&
					directory.Find(TiffTag::kStripOffsets) == nullptr &&
					directory.Find(TiffTag::kTileOffsets) == nullptr);
		}

		// The pages of a file of `directories` directories (libtiff's count): all of them but
		// those holding thumbnails; a directory that cannot be read is taken for a page.
		tdir_t PagesOf(ByteSource const& file, tdir_t directories)
		{
			try
			{
				TiffHeader const header = ReadTiffFileHeader(file);
				tdir_t pages = directories;
				std::uint64_t next = header.firstDirectory;
				for (tdir_t i = 0; i < directories && next != 0; ++i)
				{
					TiffReadReport report;
					report.lenient = true;
					TiffDirectory const directory = ReadTiffDirectory(
						file, header.Form(), next,
						[](int depth, std::uint16_t tag) {
							return depth == 0 && (tag == TiffTag::kNewSubfileType || tag == TiffTag::kSubfileType ||
												  tag == TiffTag::kStripOffsets || tag == TiffTag::kTileOffsets ||
												  tag == TiffTag::kJpegInterchangeFormat);
						},
						&report);
					if (i > 0 && IsThumbnail(directory, header.order))
						--pages;
					next = report.nextDirectory;
				}
				return pages;
			}
			catch (TiffStructureError const&)
			{
				return directories; // (a header libtiff read differently: its directories as libtiff counts them)
			}
		}

		// libtiff's answers to the picture walk (AskLibtiff): how it reads the strips or tiles of a
		// directory it is led to by offset. Each question opens a view of the file whose header
		// leads to that directory, which libtiff reads as its first, and closes it: a question costs
		// one directory's read, whatever else the file holds (led to a directory off its chain of
		// pages, libtiff would count the whole chain first), and holds nothing after it. A
		// directory that begins in the header, which a view cannot lead to, is one libtiff is not
		// asked about.
		class LibtiffDirectories
		{
		public:
			LibtiffDirectories(ByteSource const& file, TiffHeader const& header) : _file(file), _header(header) {}

			bool operator()(std::uint64_t offset, LibtiffPlace const& place) const
			{
				TiffInput view{_file};
				view.view = true;
				view.headerBytes = _header.big ? 16 : 8;
				if (offset < view.headerBytes || (!_header.big && offset > UINT32_MAX))
					return false;
				try
				{
					_file.Read(0, 8, view.header);
				}
				catch (TiffStructureError const&)
				{
					return false;
				}
				// the offset of its first directory, after the byte order and version (and a BigTIFF's
				// size of offsets)
				std::size_t const at = _header.big ? 8 : 4, bytes = _header.big ? 8 : 4;
				for (std::size_t i = 0; i < bytes; ++i)
					view.header[_header.order == ByteOrder::LittleEndian ? at + i : at + bytes - 1 - i] =
						static_cast<std::uint8_t>(offset >> (8 * i));
				TiffMessages messages;
				TIFF* const tiff = OpenWithMessages(messages, [&](TIFFOpenOptions* options) {
					return TIFFClientOpenExt("", "rm", &view, ReadFromInput, WriteNothing, SeekInInput, LeaveOpen,
											 SizeOfInput, MapNothing, UnmapNothing, options);
				});
				if (tiff == nullptr)
					return false; // (libtiff reads no picture there)
				TiffHandle const handle(tiff);
				return Answer(tiff, place);
			}

		private:
			// Each strip or tile libtiff holds for the directory it has read.
			bool Answer(TIFF* tiff, LibtiffPlace const& place) const
			{
				bool const tiled = TIFFIsTiled(tiff) != 0;
				std::uint32_t const striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
				std::uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
				std::uint32_t length = 0, rowsPerStrip = 0;
				TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
				TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
				TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
				TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
				TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
				std::uint32_t const planes = planar == PLANARCONFIG_SEPARATE && samples > 1 ? samples : 1;
				// the bytes the rows of each uncompressed strip or tile take: those of the last strip
				// of each plane what its rows leave
				std::uint64_t perPlane = striles, full = 0, last = 0;
				if (compression == COMPRESSION_NONE && striles != 0 && striles % planes == 0)
				{
					perPlane = striles / planes;
					if (tiled)
						full = last = static_cast<std::uint64_t>(TIFFTileSize64(tiff));
					else
					{
						std::uint32_t const rows = std::min(rowsPerStrip == 0 ? length : rowsPerStrip, length);
						std::uint64_t const lastRows =
							length - std::min<std::uint64_t>(length, std::uint64_t{rows} * (perPlane - 1));
						full = static_cast<std::uint64_t>(TIFFVStripSize64(tiff, rows));
						last = static_cast<std::uint64_t>(TIFFVStripSize64(tiff, static_cast<std::uint32_t>(lastRows)));
					}
				}
				// (no more than one strip or tile a byte of the file: past the offsets the file
				// holds, libtiff holds none)
				std::uint64_t const held = std::min<std::uint64_t>(striles, _file.Size());
				for (std::uint32_t i = 0; i < held; ++i)
				{
					int error = 0;
					std::uint64_t const at = TIFFGetStrileOffsetWithErr(tiff, i, &error);
					std::uint64_t const bytes = error == 0 ? TIFFGetStrileByteCountWithErr(tiff, i, &error) : 0;
					if (error != 0)
						return false;
					place(at, bytes, (i + 1) % perPlane == 0 ? last : full);
				}
				return true;
			}

			ByteSource const& _file;
			TiffHeader _header;
		};

		// Where the file's pictures and its header lie, from which no metadata is taken: the
		// picture read as libtiff reads it, and every picture the file declares
		// (AddTiffFilePictures). libtiff reads a strip or tile only within the offset and byte
		// count it holds for it once it has read the directory, and these are not always the
		// file's: where the file gives no counts, a count of 0 or one short of the picture for a
		// single uncompressed strip, or uncompressed strips of differing counts, libtiff holds
		// counts it estimates from the picture's size (a count found short does not shorten the
		// read), and a single strip it cuts into several for reading keeps its bytes. Asked
		// after the read, they are the bytes the picture is read from, at the cost of one pass
		// over its arrays; computing the decoded extent of each strip instead would repeat
		// libtiff's rules. libtiff is asked how it reads the other directories (AddTiffFilePictures)
		// at once, or, `whenNeeded`, once a read of the metadata needs it.
		TiffPicturePlaces PicturesOf(TIFF* tiff, ByteSource const& file, bool whenNeeded)
		{
			TiffPicturePlaces found;
			JoinedRanges& pictures = found.places;
			pictures.Add(0, TIFFIsBigTIFF(tiff) ? 16 : 8); // the header
			bool const tiled = TIFFIsTiled(tiff) != 0;
			std::uint32_t const striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
			std::uint64_t const *offsets = nullptr, *counts = nullptr;
			if (TIFFGetField(tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
				TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 &&
				offsets != nullptr && counts != nullptr)
				for (std::uint32_t i = 0; i < striles; ++i)
					if (offsets[i] < file.Size())
						pictures.Add(offsets[i], offsets[i] + std::min(counts[i], file.Size() - offsets[i]));
			try
			{
				TiffHeader const header = ReadTiffFileHeader(file);
				AddTiffFilePictures(file, header, found, LibtiffDirectories(file, header), whenNeeded);
			}
			catch (TiffStructureError const&)
			{
				// (a header libtiff read differently: no metadata is read from it but by libtiff)
			}
			pictures.Join();
			return found;
		}

		// The EXIF block's orientation (1 to 8) when it has a valid one, else top-left.
		std::uint16_t OrientationOf(ParsedExif const* exif)
		{
			TiffEntry const* entry = exif == nullptr ? nullptr : exif->ifd0.Find(TiffTag::kOrientation);
			if (entry == nullptr || entry->type != TiffType::kShort || entry->value.size() < 2)
				return ORIENTATION_TOPLEFT;
			std::uint16_t const orientation = ReadU16(entry->value.data(), exif->order);
			return orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
		}

		// The resolution of the file's tags; none without both XResolution and YResolution, or
		// with a unit TIFF does not name.
		std::optional<PrintResolution> ResolutionOf(TIFF* tiff)
		{
			float x = 0, y = 0;
			std::uint16_t unit = RESUNIT_INCH;
			if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1 || TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 1 ||
				!(x > 0) || !(y > 0))
				return std::nullopt;
			TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
			std::optional<ResolutionUnit> const stated = ResolutionUnitOfCode(unit);
			if (!stated)
				return std::nullopt;
			return PrintResolution{x, y, *stated};
		}

		// The image's resolution in the tags TIFF requires (ResolutionToWrite), else the usual one.
		// Where the EXIF data state it, their values go into the file exactly as they are
		// (MetadataToAdd), and only a unit they leave to its default is written here.
		void SetResolutionTags(TIFF* tiff, HostImage const& image, ParsedExif const* exif)
		{
			if (ResolutionInExif(image.Exif()) && exif != nullptr &&
				exif->ifd0.Find(TiffTag::kXResolution) != nullptr && exif->ifd0.Find(TiffTag::kYResolution) != nullptr)
			{
				if (exif->ifd0.Find(TiffTag::kResolutionUnit) == nullptr)
					TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
				return;
			}
			PrintResolution const resolution = ResolutionToWrite(image).value_or(kUsualTiffResolution);
			TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution.x);
			TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution.y);
			TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, CodeOfResolutionUnit(resolution.unit));
		}

		// The XMP a TIFF output at `path` holds of a packet and its extension, joined, in UTF-8
		// (which readers take there; its XML declaration, if any, saying so): of a packet and
		// extension larger together than a reader takes, the packet alone, with a warning line
		// (a packet too large alone is left out by MetadataToAdd, as every value is).
		std::vector<std::uint8_t> XmpToWrite(std::vector<std::uint8_t> const& packet,
											 std::vector<std::uint8_t> const& extension, std::string const& path)
		{
			std::vector<std::uint8_t> xmp = XmpAsOnePacket(packet, extension, path);
			if (xmp.size() > kLargestXmpBytes && !extension.empty())
			{
				xmp = {}; // (given up before the packet alone is made)
				WarnAboutImageFile(path, "extended XMP too large for " + path + " (" + MoreThanTheLargestMetadata() +
											 " joined to its packet): left out");
				xmp = XmpAsOnePacket(packet, {}, path);
			}
			return XmpInUtf8(std::move(xmp));
		}

		// The kinds of metadata a TIFF output holds in tags of its own, each as the output
		// writes it.
		struct OwnMetadata
		{
			std::vector<std::uint8_t> xmp;
			std::vector<std::uint8_t> iptc;
			std::vector<std::uint8_t> resources;
			std::vector<std::uint8_t> icc;
		};

		// Whether a tag of the EXIF data's first directory is a copy of one of those kinds (a
		// program that copied a TIFF's tags into a JPEG's or PNG's EXIF data left them there).
		bool IsCopyOfOwnMetadata(std::uint16_t tag)
		{
			return tag == TiffTag::kXmp || tag == TiffTag::kIptc || tag == TiffTag::kPhotoshopResources ||
				   tag == TiffTag::kIccProfile;
		}

		// The metadata a TIFF output at `path` holds as its own: of each kind, the image's; where
		// it carries none, the copy in its EXIF data's first directory, which becomes the
		// output's own and so is read as a TIFF input's own tag is (damaged, it is left out with
		// the same warning line). A copy of a kind the image carries goes: of the XMP packet,
		// what only the copy held (the properties its own packet lacks: exiftool writes a packet
		// of the edited properties alone beside it) is named in a warning line.
		OwnMetadata OwnMetadataOf(HostImage const& image, ParsedExif const* exif, std::string const& path)
		{
			auto const copy = [&](std::uint16_t tag) {
				TiffEntry const* entry = exif == nullptr ? nullptr : exif->ifd0.Find(tag);
				return entry == nullptr ? std::vector<std::uint8_t>() : entry->value;
			};
			OwnMetadata own;
			if (image.Xmp().empty())
			{
				own.xmp = XmpToWrite(ReadableXmpPacket(copy(TiffTag::kXmp), path), {}, path);
			}
			else
			{
				own.xmp = XmpToWrite(image.Xmp(), image.ExtendedXmp(), path);
				std::vector<std::string> const onlyInTheCopy = XmpPropertiesNotIn(copy(TiffTag::kXmp), own.xmp);
				if (!onlyInTheCopy.empty())
					WarnAboutImageFile(path, "the XMP packet copied into its EXIF data (tag 700) is left out of " +
												 path + ", which holds its own packet; " + Listed(onlyInTheCopy) +
												 ", which only the copy holds, " +
												 (onlyInTheCopy.size() == 1 ? "goes" : "go") + " with it");
			}
			own.iptc = image.Iptc();
			own.resources = image.PhotoshopResources();
			std::vector<std::uint8_t> const iptcCopy =
				own.iptc.empty() ? copy(TiffTag::kIptc) : std::vector<std::uint8_t>();
			std::vector<std::uint8_t> const resourcesCopy =
				own.resources.empty() ? copy(TiffTag::kPhotoshopResources) : std::vector<std::uint8_t>();
			if (!iptcCopy.empty() || !resourcesCopy.empty())
			{
				// the output's tags 33723 and 34377 read together, as a TIFF input's are
				PhotoshopMetadata const read =
					ReadableIptcAndResourceTags(own.iptc.empty() ? iptcCopy : own.iptc,
												own.resources.empty() ? resourcesCopy : own.resources, path);
				own.iptc = read.iptc;
				own.resources = read.resources;
			}
			own.icc =
				image.IccProfile().empty() ? ReadableIccProfile(copy(TiffTag::kIccProfile), path) : image.IccProfile();
			return own;
		}

		// The bytes of the values of a directory and its sub-directories.
		std::uint64_t ValueBytes(TiffDirectory const& directory)
		{
			std::uint64_t bytes = 0;
			for (TiffEntry const& entry : directory.entries)
				bytes += entry.value.size();
			for (auto const& sub : directory.subDirectories)
				bytes += ValueBytes(sub.second);
			return bytes;
		}

		// The EXIF data a TIFF output at `path` holds: all of them where their values, with
		// those of the tags the file states itself (its orientation and resolution), are no
		// more than a reader takes together; else none, with a warning line.
		std::optional<ParsedExif> ExifToWrite(HostImage const& image, std::string const& path)
		{
			std::optional<ParsedExif> exif = ExifForTiffOutput(image.Exif(), path);
			constexpr std::uint64_t kOwnTagBytes = 2 + 8 + 8 + 2;
			if (exif && ValueBytes(exif->ifd0) + kOwnTagBytes > kLargestMetadataBytes)
			{
				WarnAboutImageFile(path, "EXIF data too large for " + path + " (" + MoreThanTheLargestMetadata() +
											 " of values): left out");
				exif.reset();
			}
			return exif;
		}

		// What a TIFF output at `path` adds to the IFD0 libtiff writes: the XMP packet, the IPTC
		// records, the Photoshop resources, the ICC profile (OwnMetadataOf) and the EXIF block's
		// other tags and directories, each value exactly as it was, each tag once. A value larger
		// than a reader takes is left out with a warning line; of a directory below the first of
		// more entries than libtiff reads, those that do not fit are left out, counted in
		// `leftOut` (KeepWithinWhatLibtiffReads).
		TiffDirectory MetadataToAdd(HostImage const& image, ParsedExif const* exif, std::string const& path,
									std::size_t& leftOut)
		{
			TiffDirectory additions;
			OwnMetadata own = OwnMetadataOf(image, exif, path);
			if (!own.xmp.empty())
				additions.entries.push_back(
					{TiffTag::kXmp, TiffType::kByte, static_cast<std::uint32_t>(own.xmp.size()), std::move(own.xmp)});
			std::vector<std::uint8_t> resources = WithResolution(std::move(own.resources), ResolutionToWrite(image));
			if (!own.iptc.empty())
			{
				// as LONGs, which other programs write and libtiff reads: the records padded with
				// zeros, and the digest the resources keep of them made that of what the tag holds
				std::vector<std::uint8_t> records = own.iptc;
				records.resize((records.size() + 3) / 4 * 4, 0);
				resources = WithIptcDigestOf(std::move(resources), own.iptc, records);
				additions.entries.push_back(
					{TiffTag::kIptc, TiffType::kLong, static_cast<std::uint32_t>(records.size() / 4), records});
			}
			if (!resources.empty())
				additions.entries.push_back({TiffTag::kPhotoshopResources, TiffType::kByte,
											 static_cast<std::uint32_t>(resources.size()), resources});
			if (!own.icc.empty())
				additions.entries.push_back({TiffTag::kIccProfile, TiffType::kUndefined,
											 static_cast<std::uint32_t>(own.icc.size()), std::move(own.icc)});
			auto const tooLarge = [&](TiffEntry const& entry) {
				if (entry.value.size() <= kLargestMetadataBytes)
					return false;
				char const* const what = entry.tag == TiffTag::kIptc                 ? "IPTC data"
										 : entry.tag == TiffTag::kPhotoshopResources ? "Photoshop resources"
										 : entry.tag == TiffTag::kIccProfile         ? "ICC profile"
																					 : "XMP data";
				WarnAboutImageFile(path, std::string(what) + " too large for " + path + " (" +
											 MoreThanTheLargestMetadata() + "): left out");
				return true;
			};
			additions.entries.erase(std::remove_if(additions.entries.begin(), additions.entries.end(), tooLarge),
									additions.entries.end());
			if (exif != nullptr)
			{
				for (TiffEntry const& entry : exif->ifd0.entries)
					if (!IsCopyOfOwnMetadata(entry.tag)) // (the output's own, or left out)
						additions.entries.push_back(entry);
				additions.subDirectories = exif->ifd0.subDirectories;
				for (auto& sub : additions.subDirectories)
					leftOut += KeepWithinWhatLibtiffReads(sub.second);
			}
			return additions;
		}

		// The value of a tag of the file's IFD0 as it is in the file, whatever its type; empty
		// when it has none, or with a warning naming `what` when it cannot be read or lies in the
		// file's header or pictures or a directory's table; empty too, without a word, where the
		// pictures could not all be found and it lies outside the table (ReadTiffImage says so).
		std::vector<std::uint8_t> FirstDirectoryValue(ByteSource const& file, std::uint16_t tag, char const* what,
													  std::string const& path, TiffPicturePlaces const& pictures)
		{
			try
			{
				TiffHeader const header = ReadTiffFileHeader(file);
				TiffReadReport report;
				report.lenient = true;
				report.notMetadata = &pictures;
				report.firstTableOnly = !pictures.unfinished.empty();
				TiffDirectory const ifd0 = ReadTiffDirectory(
					file, header.Form(), header.firstDirectory,
					[tag](int depth, std::uint16_t found) { return depth == 0 && found == tag; }, &report);
				if (report.tooLarge.count(tag) != 0)
					WarnAboutImageFile(path, std::string(what) + " too large (" + MoreThanTheLargestMetadata() +
												 "); left out");
				else if (report.passedOver != 0)
					WarnAboutImageFile(path, std::string(what) + " damaged (" + report.firstProblem + "); left out");
				auto const unknown = report.ofUnknownType.find(tag);
				if (unknown != report.ofUnknownType.end())
					WarnAboutImageFile(path, std::string(what) + " damaged (of unknown field type " +
												 std::to_string(unknown->second) + "); left out");
				TiffEntry const* entry = ifd0.Find(tag);
				return entry == nullptr ? std::vector<std::uint8_t>() : entry->value;
			}
			catch (TiffStructureError const&)
			{
				return {}; // (a header libtiff read differently: no metadata of these kinds for this image)
			}
		}

		// The XMP packet, IPTC records and Photoshop resources of the file's IFD0, none taken from
		// its pictures.
		void TakeMetadataTags(ByteSource const& file, std::string const& path, HostImage& image,
							  TiffPicturePlaces const& notMetadata)
		{
			image.SetXmp(
				ReadableXmpPacket(FirstDirectoryValue(file, TiffTag::kXmp, "XMP data", path, notMetadata), path));
			std::vector<std::uint8_t> const held =
				FirstDirectoryValue(file, TiffTag::kIptc, "IPTC data", path, notMetadata);
			PhotoshopMetadata photoshop = ReadableIptcAndResourceTags(
				held, FirstDirectoryValue(file, TiffTag::kPhotoshopResources, "Photoshop resources", path, notMetadata),
				path);
			image.SetPhotoshopResources(std::move(photoshop.resources));
			image.SetIptc(std::move(photoshop.iptc));
		}

		// Where the first directory of a file libtiff wrote may be laid out again: where libtiff's
		// lies when it and its values end the file, after the pixels (libtiff writes them last);
		// else past the end of the file.
		std::uint64_t PlaceOfFirstDirectory(ByteSource const& file)
		{
			TiffHeader const header = ReadTiffHeader(file);
			TiffDirectory const strips =
				ReadTiffDirectory(file, header.order, header.firstDirectory, [](int depth, std::uint16_t tag) {
					return depth == 0 && (tag == TiffTag::kStripOffsets || tag == TiffTag::kStripByteCounts);
				});
			std::vector<std::uint32_t> const offsets = TiffNumbers(strips.Find(TiffTag::kStripOffsets), header.order);
			std::vector<std::uint32_t> const lengths =
				TiffNumbers(strips.Find(TiffTag::kStripByteCounts), header.order);
			std::uint64_t pixelsEnd = 8;
			for (std::size_t i = 0; i < std::min(offsets.size(), lengths.size()); ++i)
				pixelsEnd = std::max(pixelsEnd, std::uint64_t{offsets[i]} + lengths[i]);
			if (offsets.empty() || offsets.size() != lengths.size() || pixelsEnd > header.firstDirectory)
				return file.Size() + file.Size() % 2;
			return header.firstDirectory;
		}

		// Puts `additions` into the finished file's IFD0: the directory laid out again with them
		// in place of the one libtiff wrote (or at the end of the file), and the header pointed
		// at it; the file ends where it does, so that it holds no copy of the old one. The XMP
		// packet (by far the largest value) is written after it from where it lies, rather than
		// copied into its bytes. Each directory holds no more entries than libtiff reads, so that
		// the file reads again: of the EXIF data's, those that do not fit are left out with a
		// warning line (the image's own metadata come first in the first directory).
		// `leftOut`: the entries of the directories below it left out so (MetadataToAdd).
		void AddToFirstDirectory(FileWriter& writer, std::string const& path, TiffDirectory const& additions,
								 std::size_t leftOut)
		{
			std::uint64_t place = 0;
			std::vector<std::uint8_t> directory;
			TiffEntry const* xmp = nullptr;
			std::uint8_t pointer[4];
			std::size_t leftOutOfTheFirst = 0;
			try
			{
				FileByteSource const file(writer.Descriptor());
				place = PlaceOfFirstDirectory(file);
				if (place > UINT32_MAX)
					throw TiffStructureError("file too large");
				directory = FirstDirectoryWithAdditions(file, additions, static_cast<std::uint32_t>(place),
														TiffTag::kXmp, &xmp, &leftOutOfTheFirst);
				WriteU32(pointer, static_cast<std::uint32_t>(place), ReadTiffHeader(file).order);
			}
			catch (TiffStructureError const& error)
			{
				throw ImageFileError(path, std::string("cannot add its metadata: ") + error.what());
			}
			leftOut += leftOutOfTheFirst;
			if (leftOut != 0)
				WarnAboutImageFile(path, "EXIF data too large for " + path + " (more than the " +
											 std::to_string(kMostEntriesLibtiffReads) +
											 " entries a TIFF reader takes in one directory): left out " +
											 std::to_string(leftOut) + (leftOut == 1 ? " entry" : " entries"));
			std::uint64_t const end = place + directory.size() + (xmp != nullptr ? xmp->value.size() : 0);
			if (!writer.WriteAt(place, directory.data(), directory.size()) ||
				(xmp != nullptr && !writer.WriteAt(place + directory.size(), xmp->value.data(), xmp->value.size())) ||
				!writer.WriteAt(4, pointer, sizeof pointer))
				throw ImageFileError(path, writer.WriteProblem({}));
			if (::ftruncate(writer.Descriptor(), static_cast<off_t>(end)) != 0)
				throw ImageFileError(path, std::string("write failed: ") + std::strerror(errno));
		}

	} // namespace

	HostImage ReadTiffImage(ImageSource& source, ImageReadOptions const& options)
	{
		std::string const& path = source.Name();
		ByteSource const& file = source.Whole();
		TiffInput input{file};
		TiffMessages messages;
		TiffHandle handle = OpenTiffToRead(path, input, messages);
		TIFF* tiff = handle.get();
		std::uint32_t width = 0, height = 0;
		std::uint16_t samplesPerPixel = 1, bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT,
					  planar = PLANARCONFIG_CONTIG, photometric = 0;
		TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
		TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
		TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
		TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
		TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
		TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
		if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
			throw ImageFileError(path, "corrupt TIFF file (no photometric interpretation)");

		int const colour = ColourChannelsOf(path, tiff, photometric);
		if (sampleFormat != SAMPLEFORMAT_UINT)
			throw ImageFileError(path, "unsupported sample format (only unsigned integer samples are supported)");
		if (bitsPerSample != 8 && bitsPerSample != 16)
			throw ImageFileError(path, "unsupported bit depth " + std::to_string(bitsPerSample) +
										   " (8 or 16 bits are supported)");
		if (samplesPerPixel < colour || samplesPerPixel > colour + 1)
			throw ImageFileError(path, "unsupported channel layout (" + std::to_string(samplesPerPixel) +
										   " samples per pixel)");

		HostImage image = MakeImageFor(path, width, height, samplesPerPixel, bitsPerSample, options);
		bool const separate = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
		if (TIFFIsTiled(tiff))
		{
			if (separate)
				throw ImageFileError(path, "unsupported layout (tiles with separate planes)");
			ReadTiles(path, tiff, image, messages);
		}
		else
		{
			ReadStrips(path, tiff, image, separate, messages);
		}
		if (image.BitDepth() == 16)
			FileSamplesToHost(image.Samples16(), image.SampleCount());
		if (image.HasAlpha() && HasAssociatedAlpha(tiff))
		{
			std::size_t const pixels = static_cast<std::size_t>(image.Width()) * image.Height();
			if (image.BitDepth() == 16)
				UnpremultiplyAlpha(image.Samples16(), pixels, image.Channels(), 32768);
			else
				UnpremultiplyAlpha(image.Samples8(), pixels, image.Channels(), 255);
		}

		tdir_t const pages = PagesOf(file, TIFFNumberOfDirectories(tiff));
		if (pages > 1)
			WarnAboutImageFile(path, "only the first of its " + std::to_string(pages) +
										 " pages is read; the others are left out");
		std::uint32_t iccSize = 0;
		std::uint8_t const* iccRead = nullptr;
		std::vector<std::uint8_t> icc;
		if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &iccRead) == 1 && iccRead != nullptr)
			icc.assign(iccRead, iccRead + iccSize);
		TiffPicturePlaces const pictures = PicturesOf(tiff, file, true);
		// (where the pictures could not all be found, no value is taken from outside the first
		// directory's table, the resolution libtiff read among them: the EXIF data hold it where
		// it lies in the table)
		if (!pictures.unfinished.empty())
			WarnAboutImageFile(path, "could not find all its pictures (" + pictures.unfinished +
										 "); its metadata outside its first directory's own entries may lie in one, "
										 "and are left out");
		else
			image.SetResolution(ResolutionOf(tiff));
		handle.reset();
		// (libtiff passes over a profile it cannot read without a word, and takes one from the
		// pixels)
		if (FirstDirectoryValue(file, TiffTag::kIccProfile, "ICC profile", path, pictures).empty())
			icc.clear();
		if (!icc.empty())
			image.SetIccProfile(ReadableIccProfile(std::move(icc), path));
		image.SetExif(ExifBlockFromTiffFile(file, path, pictures));
		TakeMetadataTags(file, path, image, pictures);
		return image;
	}

	TiffPicturePlaces WhereTiffPicturesLie(ByteSource const& file)
	{
		TiffInput input{file};
		TiffMessages messages;
		try
		{
			TiffHandle const handle = OpenTiffToRead("", input, messages);
			return PicturesOf(handle.get(), file, false);
		}
		catch (ImageFileError const&)
		{
			return {JoinedRanges({{0, 8}}), {}};
		}
	}

	void WriteTiffImage(HostImage const& image, FileWriter& writer, ImageWriteOptions const& options)
	{
		std::string const& path = writer.Name();
		RequireImageToWrite(image, path);
		std::optional<ParsedExif> const exif = ExifToWrite(image, path);
		bool const bigEndian = exif && exif->order == ByteOrder::BigEndian;
		TiffMessages messages;
		TiffHandle handle = OpenTiffToWrite(path, bigEndian ? "wb" : "wl", writer, messages);
		TIFF* tiff = handle.get();
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.Width()));
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.Height()));
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(image.Channels()));
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(image.BitDepth()));
		TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.ColourChannels() == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
		if (image.HasAlpha())
		{
			std::uint16_t const extra[] = {EXTRASAMPLE_UNASSALPHA};
			TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
		}
		TIFFSetField(tiff, TIFFTAG_ORIENTATION, OrientationOf(exif ? &*exif : nullptr));
		SetResolutionTags(tiff, image, exif ? &*exif : nullptr);

		std::vector<std::uint16_t> fileRow(image.BitDepth() == 16 ? image.SamplesPerRow() : 0);
		for (int y = 0; y < image.Height(); ++y)
		{
			void* row = const_cast<std::uint8_t*>(image.Row(y));
			if (image.BitDepth() == 16)
			{
				HostSamplesToFile(image.Samples16() + image.SamplesPerRow() * static_cast<std::size_t>(y),
								  fileRow.data(), fileRow.size());
				row = fileRow.data();
			}
			if (TIFFWriteScanline(tiff, row, static_cast<std::uint32_t>(y), 0) < 0)
				throw ImageFileError(path, writer.WriteProblem(messages.firstError));
			RowWritten(options, path, y + 1, image.Height());
		}
		if (TIFFFlush(tiff) != 1)
			throw ImageFileError(path, writer.WriteProblem(messages.firstError));
		handle.reset();
		std::size_t leftOut = 0;
		TiffDirectory const additions = MetadataToAdd(image, exif ? &*exif : nullptr, path, leftOut);
		if (!additions.IsEmpty())
			AddToFirstDirectory(writer, path, additions, leftOut);
		writer.Close();
	}

} // namespace Wendale::ImageIO
