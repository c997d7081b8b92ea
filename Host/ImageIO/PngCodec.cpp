#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <png.h>

#include "CodecSupport.h"
#include "ExifBlock.h"
#include "FileWriter.h"
#include "IccProfile.h"
#include "ImageCodecs.h"
#include "ImageFileError.h"
#include "ImageFileWarnings.h"
#include "PhotoshopResources.h"
#include "PngMetadataChunks.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		bool HostIsLittleEndian()
		{
			std::uint16_t const probe = 1;
			std::uint8_t first = 0;
			std::memcpy(&first, &probe, 1);
			return first == 1;
		}

		// libpng reports errors by long jump. Every call that may fail runs inside Guarded, and the
		// steps given to it keep no objects with destructors of their own: buffers live in the
		// caller's frame, so that a jump skips nothing that needs cleaning up.
		struct PngState
		{
			png_structp png = nullptr;
			png_infop info = nullptr;
			bool reading = true;
			std::string error;
			// the chunks begun so far, counting the one being read: what tells the chunk a warning
			// is about from those before it
			std::size_t chunksBegun = 0;
			// the chunk (by chunksBegun) whose checksum libpng last found failing
			std::size_t checksumFailedIn = 0;
			// libpng passes over a chunk it has not the memory for, saying so in a warning; the
			// chunk of the last such warning (memoryShortIn) is no loss where it is one not read
			// here, which libpng read only to hand it over to be dropped
			bool outOfMemory = false;
			std::size_t memoryShortIn = 0;
			// the start of the data of the last chunk read here that is larger than
			// kLargestPngChunkData
			std::uint8_t dataStart[kPngKeywordFieldBytes] = {};
			std::size_t dataStartSize = 0;
			// libpng's reason for refusing the ICC profile to write
			std::string profileProblem;

			~PngState()
			{
				if (reading)
					png_destroy_read_struct(&png, &info, nullptr);
				else
					png_destroy_write_struct(&png, &info);
			}
		};

		void KeepError(png_structp png, png_const_charp message)
		{
			auto* state = static_cast<PngState*>(png_get_error_ptr(png));
			if (state->error.empty())
				state->error = message;
			png_longjmp(png, 1);
		}

		// The chunks read here rather than by libpng, which passes them on as they are: the ICC
		// profile, kept byte for byte unless it is really unreadable (libpng drops profiles it
		// merely doubts, such as known sRGB profiles it finds fault with), the text chunks,
		// whose problems libpng does not tell apart, and the EXIF data, which libpng would read a
		// byte at a time, a call for each.
		constexpr png_byte kChunksReadHere[] = "iCCP\0tEXt\0zTXt\0iTXt\0eXIf";
		constexpr int kChunksReadHereCount = 5;

		bool IsChunkReadHere(char const* type)
		{
			for (int i = 0; i < kChunksReadHereCount; ++i)
				if (std::memcmp(type, kChunksReadHere + 5 * i, 4) == 0)
					return true;
			return false;
		}

		void SayPassedOver(png_structp png, char const* type);

		// Warnings are libpng's notes on chunks it passed over; those that matter to a user are
		// metadata chunks left out in reading (they are read here, not by libpng, and libpng
		// hands over one whose checksum failed, and passes over one too large) and an ICC
		// profile refused in writing.
		void KeepMetadataWarning(png_structp png, png_const_charp message)
		{
			auto* state = static_cast<PngState*>(png_get_error_ptr(png));
			if (message == nullptr)
				return;
			// A chunk over the limit set is "<type>: unknown chunk exceeds memory limits"; one
			// whose memory cannot be had is that too, after "Out of memory".
			if (std::strstr(message, "exceeds memory limits") != nullptr)
			{
				if (IsChunkReadHere(message))
				{
					if (state->memoryShortIn != state->chunksBegun)
						SayPassedOver(png, message);
				}
				else if (state->memoryShortIn == state->chunksBegun)
					state->memoryShortIn = 0;
			}
			else if (std::strstr(message, "memory") != nullptr)
			{
				state->outOfMemory = state->outOfMemory || state->memoryShortIn != 0;
				state->memoryShortIn = state->chunksBegun;
			}
			if (std::strstr(message, ": CRC error") != nullptr) // (of the chunk being read)
				state->checksumFailedIn = state->chunksBegun;
			// "profile '<name>': <its field>: <why>", of an ICC profile refused in writing
			if (state->profileProblem.empty() && std::strncmp(message, "profile '", 9) == 0)
			{
				char const* const reason = std::strrchr(message, ':');
				state->profileProblem = reason != nullptr && reason[1] == ' ' ? reason + 2 : message;
			}
		}

		template <typename Step>
		bool Guarded(PngState& state, Step&& step)
		{
			if (setjmp(png_jmpbuf(state.png)))
				return false;
			step();
			return true;
		}

		void CreateState(PngState& state, bool reading)
		{
			state.reading = reading;
			state.png = reading
							? png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, KeepError, KeepMetadataWarning)
							: png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, KeepError, KeepMetadataWarning);
			if (state.png != nullptr)
				state.info = png_create_info_struct(state.png);
			if (state.png == nullptr || state.info == nullptr)
				throw std::bad_alloc();
		}

		int PngColourType(int channels)
		{
			switch (channels)
			{
				case 1:
					return PNG_COLOR_TYPE_GRAY;
				case 2:
					return PNG_COLOR_TYPE_GRAY_ALPHA;
				case 3:
					return PNG_COLOR_TYPE_RGB;
				default:
					return PNG_COLOR_TYPE_RGB_ALPHA;
			}
		}

		void ReadDataStart(png_structp png, png_bytep data, std::size_t length);

		// libpng's reads, from the source; a file that ends early fails in libpng's own words.
		// The reads of a chunk's length and type (8 bytes, read at once) count the chunks begun;
		// the first read of the data of a chunk read here that is too large to be handed over
		// is ReadDataStart's.
		void ReadFromSource(png_structp png, png_bytep data, std::size_t length)
		{
			if (static_cast<SourceReads*>(png_get_io_ptr(png))->Read(data, length) != length)
				png_error(png, "Read Error");
			if (length == 8 && (png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0)
			{
				++static_cast<PngState*>(png_get_error_ptr(png))->chunksBegun;
				if (png_get_uint_32(data) > kLargestPngChunkData && IsChunkReadHere(reinterpret_cast<char*>(data + 4)))
					png_set_read_fn(png, png_get_io_ptr(png), ReadDataStart);
			}
		}

		// The first read of the data of a chunk too large to be handed over, which keeps its
		// start: libpng reads such a chunk only to pass it over, and its keyword, which tells
		// what it holds, is known from there alone. The reads after it are ReadFromSource's.
		void ReadDataStart(png_structp png, png_bytep data, std::size_t length)
		{
			png_set_read_fn(png, png_get_io_ptr(png), ReadFromSource);
			ReadFromSource(png, data, length);
			auto* const state = static_cast<PngState*>(png_get_error_ptr(png));
			state->dataStartSize = std::min(length, sizeof state->dataStart);
			std::memcpy(state->dataStart, data, state->dataStartSize);
		}

		// libpng reads ancillary chunks of up to 8 MB (its default limit): an eXIf chunk
		// larger than that would be lost on reading the file back, and so would a text chunk
		// (its keyword and its text, decompressed).
		constexpr std::size_t kLargestExifChunk = 8000000;
		constexpr char kXmpKey[] = "XML:com.adobe.xmp";

		bool FitsATextChunk(std::size_t keyBytes, std::size_t textBytes)
		{
			constexpr std::size_t kKeyEndAndItxtFields = 5;
			return textBytes < kLargestExifChunk - keyBytes - kKeyEndAndItxtFields;
		}

		// A text for a chunk of `key`; empty, with a warning line naming `path`, when a reader
		// would not take it.
		std::string FittedText(char const* key, std::string text, char const* what, std::string const& path)
		{
			if (FitsATextChunk(std::strlen(key), text.size()))
				return text;
			WarnAboutImageFile(path, std::string(what) + " too large for " + path + ": left out");
			return {};
		}

		// The image's XMP packet, IPTC records and resource block as PNG text chunks hold them:
		// the packet in UTF-8 (a packet in UTF-16 or UTF-32 written again so), the records and
		// the block in raw profiles; what is left out is said.
		struct TextChunks
		{
			std::vector<std::uint8_t> xmp; // written by WriteXmpChunk, which copies nothing
			std::string iptc;
			std::string resources;

			// libpng's descriptions of the chunks but the packet's, pointing into the texts above.
			std::vector<png_text> Described()
			{
				std::vector<png_text> texts;
				auto const add = [&texts](int compression, char const* key, std::string& text) {
					if (text.empty())
						return;
					png_text chunk{};
					chunk.compression = compression;
					chunk.key = const_cast<png_charp>(key);
					chunk.text = text.data();
					chunk.text_length = text.size(); // (libpng measures the text itself)
					chunk.lang = chunk.lang_key = const_cast<png_charp>("");
					texts.push_back(chunk);
				};
				add(PNG_TEXT_COMPRESSION_zTXt, kIptcProfileKey, iptc);
				add(PNG_TEXT_COMPRESSION_zTXt, kPhotoshopProfileKey, resources);
				return texts;
			}
		};

		TextChunks TextChunksFor(HostImage const& image, std::string const& path)
		{
			TextChunks chunks;
			std::vector<std::uint8_t> xmp = XmpInUtf8(XmpAsOnePacket(image.Xmp(), image.ExtendedXmp(), path));
			auto const end = std::find_if(xmp.rbegin(), xmp.rend(), [](std::uint8_t byte) { return byte != 0; }).base();
			if (std::find(xmp.begin(), end, 0) != end)
				WarnAboutImageFile(path, "XMP data not in UTF-8, which a PNG file needs: left out of " + path);
			else if (!FitsATextChunk(sizeof kXmpKey - 1, xmp.size()))
				WarnAboutImageFile(path, "XMP data too large for " + path + ": left out");
			else
			{
				xmp.erase(end, xmp.end());
				chunks.xmp = std::move(xmp);
			}
			if (!image.Iptc().empty())
				chunks.iptc = FittedText(kIptcProfileKey, IptcProfileText(image.Iptc()), "IPTC data", path);
			// the records in both profiles, for readers that take one of them
			if (!image.PhotoshopResources().empty())
				chunks.resources = FittedText(
					kPhotoshopProfileKey,
					PhotoshopProfileText(WithResolution(ResourcesForOutput(image.PhotoshopResources(), image.Iptc()),
														ResolutionToWrite(image))),
					"Photoshop resources", path);
			return chunks;
		}

		// Says that `profile`, refused by libpng for `why`, is left out of a PNG file at `path` of
		// `channels` channels; where it is an RGB or a greyscale profile for samples of the other
		// kind, says that (a PNG file holds either with samples of its own kind only).
		void WarnProfileLeftOut(std::vector<std::uint8_t> const& profile, int channels, std::string const& why,
								std::string const& path)
		{
			bool const grey = channels <= 2;
			std::string space = profile.size() >= 20 ? std::string(profile.begin() + 16, profile.begin() + 20) : "";
			space.erase(space.find_last_not_of(' ') + 1);
			std::string const held = space == "GRAY" ? "a greyscale profile" : space == "RGB" ? "an RGB profile" : "";
			if (held.empty() || space == (grey ? "GRAY" : "RGB"))
				WarnAboutImageFile(path, "ICC profile left out of " + path + ": a PNG file cannot hold it" +
											 (why.empty() ? std::string() : " (" + why + ")"));
			else
				WarnAboutImageFile(path, "ICC profile left out of " + path + ": " +
											 (grey ? "a greyscale PNG file" : "an RGB PNG file") + " cannot hold " +
											 held);
		}

		// The packet as an uncompressed iTXt chunk, written from where it lies (png_set_text
		// would copy it): after the header, before the image data.
		void WriteXmpChunk(png_structp png, std::vector<std::uint8_t> const& xmp)
		{
			// the keyword, uncompressed, no language tag, no translated keyword
			constexpr std::size_t kFieldsBytes = sizeof kXmpKey + 4;
			png_byte fields[kFieldsBytes] = {};
			std::memcpy(fields, kXmpKey, sizeof kXmpKey);
			png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("iTXt"),
								  static_cast<png_uint_32>(kFieldsBytes + xmp.size()));
			png_write_chunk_data(png, fields, kFieldsBytes);
			png_write_chunk_data(png, xmp.data(), xmp.size());
			png_write_chunk_end(png);
		}

		// The text chunks taken, by keyword, and what a warning calls their content; in the
		// order of TakenTextKind. Other programs keep EXIF data and XMP packets in raw profiles
		// too: exiv2 EXIF data as "exif" (the payload of a JPEG's APP1 segment, "Exif\0\0" and
		// the block), ImageMagick XMP as "xmp" and the payloads of a JPEG's other APP1 segments,
		// one after another, as "app1" ("APP1" in older versions, which kept the EXIF data there
		// too): the pieces of extended XMP.
		struct TakenText
		{
			std::string_view keyword;
			char const* what;
		};
		enum TakenTextKind : std::size_t {
			kXmpText,
			kIptcText,
			kResourcesText,
			kExifProfileText,
			kApp1ProfileText,
			kXmpProfileText,
			kTakenTextCount
		};
		constexpr TakenText kTakenTexts[kTakenTextCount] = {{kXmpKey, "XMP data"},
															{kIptcProfileKey, "IPTC data"},
															{kPhotoshopProfileKey, "Photoshop resources"},
															{"Raw profile type exif", "EXIF data"},
															{"Raw profile type app1", "APP1 data"},
															{"Raw profile type xmp", "XMP data"}};

		// Whether `bytes` are `text`, its letters in either case where `anyCase`.
		bool Spells(std::string_view bytes, std::string_view text, bool anyCase)
		{
			return bytes.size() == text.size() &&
				   std::equal(bytes.begin(), bytes.end(), text.begin(), [anyCase](char a, char b) {
					   auto const x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
					   return anyCase ? std::tolower(x) == std::tolower(y) : x == y;
				   });
		}

		// Whether a keyword names a raw profile: its words in any case, as readers take them
		// (exiftool "raw profile type exif", ImageMagick "Raw profile type EXIF").
		bool IsRawProfileKeyword(std::string_view keyword)
		{
			std::string_view const start = kRawProfileKeyStart;
			return keyword.size() > start.size() && Spells(keyword.substr(0, start.size()), start, true);
		}

		// Which of kTakenTexts a text chunk's data hold (kTakenTextCount for none): by its
		// keyword (a raw profile's in any case), or by the start of data that lack the
		// separators after it.
		std::size_t TakenTextOf(std::string_view keyword, std::uint8_t const* data, std::size_t size)
		{
			std::string_view const start(reinterpret_cast<char const*>(data), size);
			std::size_t i = 0;
			for (; i < kTakenTextCount; ++i)
			{
				std::string_view const named = kTakenTexts[i].keyword;
				if (Spells(keyword.empty() ? start.substr(0, named.size()) : keyword, named, i != kXmpText))
					break;
			}
			return i;
		}

		// Says that `what` (such as "XMP data") is left out as damaged, for `why`.
		void WarnDamaged(std::string const& what, std::string const& why, std::string const& path)
		{
			WarnAboutImageFile(path, what + " damaged (" + why + "); left out");
		}

		// Whether a raw profile's text reads, its bytes into `bytes`; where it does not, a warning
		// line naming `path` says so.
		bool RawProfileReads(std::vector<std::uint8_t> const& text, std::vector<std::uint8_t>& bytes,
							 std::string const& what, std::string const& path)
		{
			std::string const problem = RawProfileBytes(text, bytes);
			if (!problem.empty())
				WarnDamaged(what, problem, path);
			return problem.empty();
		}

		// The bytes of a raw profile's text, which it gives up; empty, with a warning line
		// naming `path`, when they cannot be read.
		std::vector<std::uint8_t> RawProfileRead(std::vector<std::uint8_t>& text, std::string const& what,
												 std::string const& path)
		{
			std::vector<std::uint8_t> bytes;
			if (text.empty() || RawProfileReads(std::exchange(text, {}), bytes, what, path))
				return bytes;
			return {};
		}

		// The raw profiles of kinds not read here, as one line says they are left out: how many
		// text chunks held them, and the first few keywords, each once; so that no count of
		// them costs more memory than a few.
		class ProfilesNotCarried
		{
		public:
			void Add(std::string_view keyword)
			{
				++_count;
				if (std::find(_named, _named + _namedCount, keyword) != _named + _namedCount)
					return;
				if (_namedCount < kNamedMost)
					_named[_namedCount++] = keyword;
				else
					_others = true;
			}

			// "text chunk "<keyword>" holds metadata of a kind not carried; left out", or for
			// several, "<count> text chunks "<keyword>", ... and others hold ..."
			void Warn(std::string const& path) const
			{
				if (_count == 0)
					return;
				std::vector<std::string> names;
				for (std::size_t i = 0; i < _namedCount; ++i)
				{
					std::string name = _named[i];
					for (char& c : name)
						if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
							c = '?';
					names.push_back('"' + name + '"');
				}
				if (_others)
					names.emplace_back("others");
				bool const kinds = names.size() > 1;
				WarnAboutImageFile(path, (_count == 1 ? "text chunk " : std::to_string(_count) + " text chunks ") +
											 Listed(names) + (_count == 1 ? " holds" : " hold") + " metadata of " +
											 (kinds ? "kinds" : "a kind") + " not carried; left out");
			}

		private:
			static constexpr std::size_t kNamedMost = 3;
			std::size_t _count = 0;
			std::string _named[kNamedMost];
			std::size_t _namedCount = 0;
			bool _others = false; // whether keywords beyond those named came
		};

		// Says that a text chunk holding a raw profile of a kind not read here is left out.
		void WarnRawProfileLeftOut(std::string_view keyword, std::string const& path)
		{
			ProfilesNotCarried one;
			one.Add(keyword);
			one.Warn(path);
		}

		// The payloads of the APP1 segments that an "app1" raw profile holds one after another,
		// each beginning where an XMP signature does (a packet's or a piece of its extension's)
		// or, the first, with EXIF data.
		std::vector<std::vector<std::uint8_t>> App1Payloads(std::vector<std::uint8_t> const& bytes)
		{
			std::vector<std::vector<std::uint8_t>> payloads;
			auto const signatureAt = [&](auto at) {
				for (std::string_view const signature :
					 {std::string_view(kXmpPacketSignature, sizeof kXmpPacketSignature),
					  std::string_view(kXmpExtensionSignature, sizeof kXmpExtensionSignature)})
					if (static_cast<std::size_t>(bytes.end() - at) >= signature.size() &&
						std::equal(signature.begin(), signature.end(), at))
						return true;
				return false;
			};
			auto begin = bytes.begin();
			for (auto at = begin; at != bytes.end(); at = std::find(at + 1, bytes.end(), 'h'))
				if (at != begin && signatureAt(at))
				{
					payloads.emplace_back(begin, at);
					begin = at;
				}
			if (begin != bytes.end())
				payloads.emplace_back(begin, bytes.end());
			return payloads;
		}

		bool Begins(std::vector<std::uint8_t> const& bytes, char const* signature, std::size_t size)
		{
			return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
		}

		// The XMP packet of the text chunks (`packet`, which it gives up) and the APP1 payloads of
		// an "app1" raw profile: those payloads holding XMP read as a JPEG's segments are, after
		// the packet of the chunks, which wins; set in the image.
		void TakeXmp(std::vector<std::uint8_t>& packet, std::vector<std::vector<std::uint8_t>>& app1, HostImage& image,
					 std::string const& path)
		{
			bool const pieces = std::any_of(app1.begin(), app1.end(), [](std::vector<std::uint8_t> const& payload) {
				return Begins(payload, kXmpExtensionSignature, sizeof kXmpExtensionSignature);
			});
			bool const packetInApp1 =
				std::any_of(app1.begin(), app1.end(), [](std::vector<std::uint8_t> const& payload) {
					return Begins(payload, kXmpPacketSignature, sizeof kXmpPacketSignature);
				});
			if (!pieces && (!packetInApp1 || !packet.empty()))
			{
				if (!packet.empty())
					image.SetXmp(ReadableXmpPacket(std::exchange(packet, {}), path));
				return;
			}
			std::vector<std::vector<std::uint8_t>> segments;
			if (!packet.empty())
			{
				segments.emplace_back(std::begin(kXmpPacketSignature), std::end(kXmpPacketSignature));
				segments.back().insert(segments.back().end(), packet.begin(), packet.end());
				packet = {};
			}
			for (std::vector<std::uint8_t>& payload : app1)
				if (Begins(payload, kXmpPacketSignature, sizeof kXmpPacketSignature) ||
					Begins(payload, kXmpExtensionSignature, sizeof kXmpExtensionSignature))
					segments.push_back(std::move(payload));
			JpegXmp xmp = XmpFromJpegSegments(std::move(segments), path);
			image.SetXmp(std::move(xmp.packet));
			image.SetExtendedXmp(std::move(xmp.extension));
		}

		// The warning lines said while the file is read (of chunks left out as they come), held
		// until its picture is read, so that a file refused for its picture gives its error line
		// alone: the first kMostHeld of them, and of any more, how many, in one line.
		class LinesWhileReading
		{
		public:
			explicit LinesWhileReading(std::string const& path) : _path(path)
			{
				_holding.emplace([this](std::string const& line) {
					if (_lines.size() < kMostHeld)
						_lines.push_back(line);
					else
						++_more;
				});
			}

			// Says the lines held, through the receiver outside.
			void Release()
			{
				_holding.reset();
				std::string const prefix = _path + ": ";
				for (std::string const& line : _lines)
					WarnAboutImageFile(_path,
									   line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line);
				if (_more != 0)
					WarnAboutImageFile(_path,
									   std::to_string(_more) + " more metadata chunks left out, damaged or too large");
				_lines.clear();
			}

		private:
			static constexpr std::size_t kMostHeld = 100;
			std::string const& _path;
			std::vector<std::string> _lines;
			std::size_t _more = 0;
			std::optional<ScopedImageFileWarnings> _holding;
		};

		// A chunk taken as libpng handed it over: its type and its data.
		struct ChunkTaken
		{
			char type[4] = {};
			std::vector<std::uint8_t> data;
		};

		// The content of a chunk taken, decompressed; none, with a warning line saying why, where
		// it cannot be read.
		std::optional<std::vector<std::uint8_t>> ChunkContent(ChunkTaken const& taken, std::string const& what,
															  std::string const& path)
		{
			PngChunkContent chunk = ReadPngChunkContent(taken.type, taken.data.data(), taken.data.size());
			if (chunk.tooLarge)
				WarnAboutImageFile(path, what + " too large (more than " +
											 std::to_string(kLargestPngChunkContent / 1000000) +
											 " MB decompressed); left out");
			else if (!chunk.problem.empty())
				WarnDamaged(what, std::string(taken.type, 4) + " chunk " + chunk.problem, path);
			if (chunk.tooLarge || !chunk.problem.empty())
				return std::nullopt;
			return std::move(chunk.content);
		}

		// Of the chunks of one kind, the one taken: the first whose checksum holds, kept as the
		// file has it (`unread`) and read once the file is; where another of its kind comes
		// before that, it is read then (`content`), and where it is damaged, left out with its
		// warning line and the other considered in its place. So the first sound chunk of a kind
		// is taken, at the cost of one chunk's content at a time.
		struct ChunkOfKind
		{
			std::optional<ChunkTaken> unread;
			std::optional<std::vector<std::uint8_t>> content;
			std::string keyword; // (of a text chunk whose content was read before the file was)

			bool Taken() const { return unread || content; }
		};

		// What the reading takes of the metadata chunks, each chunk as libpng hands it over
		// (TakeChunk), the others dropped as they come: so that no count of chunks before them
		// costs a chunk taken, and a file of many costs no more than reading them.
		// `profile`: of the iCCP chunks, `texts`: of the text chunks of each of kTakenTexts, the
		// first sound one. `notCarried`: the raw profiles of other kinds.
		// `exifBlock`: of the eXIf chunks, each read whole, the first that libpng itself would
		// take (its checksum holds, and it begins with a byte-order mark, "II" or "MM"); each
		// before it is left out with a warning line in libpng's words, and those after it are
		// passed over.
		struct MetadataChunks
		{
			MetadataChunks(std::string const& file, PngState& reading) : path(file), state(reading) {}

			std::string const& path;
			PngState& state;
			ChunkOfKind profile;
			ChunkOfKind texts[kTakenTextCount];
			ProfilesNotCarried notCarried;
			std::vector<std::uint8_t> exifBlock;

			void Take(png_unknown_chunk const& chunk)
			{
				// (of the chunk being read: libpng checked it before handing it over)
				bool const checksumFailed = state.checksumFailedIn == state.chunksBegun;
				std::uint8_t const* const data = chunk.data;
				std::size_t const size = data == nullptr ? 0 : chunk.size;
				char const* const type = reinterpret_cast<char const*>(chunk.name);
				if (std::memcmp(type, "eXIf", 4) == 0)
				{
					if (!exifBlock.empty())
						return;
					char const* const problem = checksumFailed ? "CRC error"
												: size < 2     ? "too short"
												: data[0] != data[1] || (data[0] != 'I' && data[0] != 'M')
													? "incorrect byte-order specifier"
													: nullptr;
					if (problem == nullptr)
						exifBlock.assign(data, data + size);
					else
						WarnExifLeftOut(path, std::string("eXIf: ") + problem);
					return;
				}
				if (std::memcmp(type, "iCCP", 4) == 0)
				{
					Consider(profile, chunk, checksumFailed, "ICC profile", false);
					return;
				}
				// (the keywords taken or named begin with XMP's "X" or a raw profile's "R" in either
				// case: a text chunk of another, a comment or a date, is passed by at its first byte)
				if (size == 0 || (data[0] != 'X' && (data[0] | 0x20) != 'r'))
					return;
				std::string_view const keyword = PngChunkKeyword(data, size);
				std::size_t const kind = TakenTextOf(keyword, data, size);
				if (kind < kTakenTextCount)
					Consider(texts[kind], chunk, checksumFailed, kTakenTexts[kind].what, kind != kXmpText);
				else if (IsRawProfileKeyword(keyword))
					notCarried.Add(keyword);
			}

			// A chunk of `kind` (holding a raw profile where `rawProfile`), taken where no sound one
			// is yet: the one kept unread is read first, and where it is sound, this one is dropped.
			// One whose checksum fails is left out, with a warning line.
			void Consider(ChunkOfKind& kind, png_unknown_chunk const& chunk, bool checksumFailed, char const* what,
						  bool rawProfile)
			{
				if (kind.content)
					return;
				if (kind.unread)
				{
					kind.keyword = PngChunkKeyword(kind.unread->data.data(), kind.unread->data.size());
					kind.content = ChunkContent(*kind.unread, what, path);
					kind.unread.reset();
					std::vector<std::uint8_t> bytes;
					if (kind.content && rawProfile && !kind.content->empty() &&
						!RawProfileReads(*kind.content, bytes, what, path))
						kind.content.reset();
					if (kind.content)
						return;
				}
				if (checksumFailed)
				{
					WarnDamaged(what, std::string(reinterpret_cast<char const*>(chunk.name), 4) + ": CRC error", path);
					return;
				}
				ChunkTaken& taken = kind.unread.emplace();
				std::memcpy(taken.type, chunk.name, 4);
				if (chunk.data != nullptr)
					taken.data.assign(chunk.data, chunk.data + chunk.size);
			}

			// A chunk read here that libpng passed over as larger than kLargestPngChunkData, known
			// by its type and the start of its data (`state.dataStart`): one of a kind taken is left
			// out, with a warning line; a raw profile of a kind not carried counts with the others,
			// and any other text chunk (a comment) is no loss.
			void PassedOver(char const* type)
			{
				std::uint8_t const* const start = state.dataStart;
				std::size_t const size = state.dataStartSize;
				bool taken = std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "eXIf", 4) == 0;
				if (!taken)
				{
					std::string_view const keyword = PngChunkKeyword(start, size);
					taken = TakenTextOf(keyword, start, size) < kTakenTextCount;
					if (!taken && IsRawProfileKeyword(keyword))
						notCarried.Add(keyword);
				}
				if (taken)
					WarnAboutImageFile(path, std::string(type, 4) + " chunk of metadata too large (more than " +
												 std::to_string(kLargestPngChunkContent / 1000000) + " MB); left out");
			}
		};

		// Says what libpng passed over as too large, a chunk of `type` that is read here.
		void SayPassedOver(png_structp png, char const* type)
		{
			auto* const chunks = static_cast<MetadataChunks*>(png_get_user_chunk_ptr(png));
			if (chunks == nullptr)
				return;
			try
			{
				chunks->PassedOver(type);
			}
			catch (std::bad_alloc const&)
			{
				chunks->state.outOfMemory = true;
			}
		}

		// libpng's hand-over of a chunk it does not read itself, read whole (under the chunk
		// limit set) and its checksum checked: those read here are taken, as no chunk read
		// before the header may be; another is dropped as libpng drops a chunk it does not know,
		// without a word, and one that is critical fails the read in libpng's words. Nothing is
		// left for libpng to keep.
		int TakeChunk(png_structp png, png_unknown_chunkp chunk)
		{
			char const* const type = reinterpret_cast<char const*>(chunk->name);
			if (!IsChunkReadHere(type))
			{
				if ((chunk->name[0] & 0x20) == 0)
					png_chunk_error(png, "unhandled critical chunk");
				return 1;
			}
			if ((chunk->location & PNG_HAVE_IHDR) == 0)
				png_chunk_error(png, "missing IHDR");
			auto* const chunks = static_cast<MetadataChunks*>(png_get_user_chunk_ptr(png));
			try
			{
				chunks->Take(*chunk);
			}
			catch (std::bad_alloc const&)
			{
				chunks->state.outOfMemory = true;
			}
			return 1;
		}

		// The ICC profile, XMP packet, IPTC records, image resources and (where the file has
		// no sound eXIf chunk, `exifChunk`) EXIF data of the chunks taken, which it gives up; a
		// standard place (the iTXt chunk of XMP, the eXIf chunk) wins over a raw profile where
		// its chunk is sound. The records of "Raw profile type iptc" are those of the resource
		// block as well, so that no output holds two sets.
		void TakeMetadataChunks(MetadataChunks& chunks, HostImage& image, std::string const& path, bool exifChunk)
		{
			auto& found = chunks.texts;
			auto const read = [&path](ChunkOfKind& kind, std::string const& what) {
				std::optional<std::vector<std::uint8_t>> content =
					kind.unread ? ChunkContent(*kind.unread, what, path) : std::move(kind.content);
				kind = {};
				return content;
			};

			if (chunks.profile.Taken())
				image.SetIccProfile(ReadableIccProfile(
					read(chunks.profile, "ICC profile").value_or(std::vector<std::uint8_t>{}), path));
			std::optional<std::vector<std::uint8_t>> xmpChunk;
			if (found[kXmpText].Taken())
				xmpChunk = read(found[kXmpText], kTakenTexts[kXmpText].what);
			if (xmpChunk)
				found[kXmpProfileText] = {};
			if (exifChunk)
				found[kExifProfileText] = {};
			ChunkOfKind const& app1Chunk = found[kApp1ProfileText];
			std::string const app1Keyword =
				app1Chunk.unread
					? std::string(PngChunkKeyword(app1Chunk.unread->data.data(), app1Chunk.unread->data.size()))
					: app1Chunk.keyword;
			std::vector<std::uint8_t> texts[kTakenTextCount];
			for (std::size_t kind = 0; kind < kTakenTextCount; ++kind)
				if (found[kind].Taken())
					texts[kind] = read(found[kind], kTakenTexts[kind].what).value_or(std::vector<std::uint8_t>{});
			chunks.notCarried.Warn(path);

			std::vector<std::vector<std::uint8_t>> app1 =
				App1Payloads(RawProfileRead(texts[kApp1ProfileText], kTakenTexts[kApp1ProfileText].what, path));
			std::vector<std::uint8_t> xmp =
				xmpChunk ? std::move(*xmpChunk) : RawProfileRead(texts[kXmpProfileText], "XMP data", path);
			TakeXmp(xmp, app1, image, path);
			static constexpr char kExifMark[] = {'E', 'x', 'i', 'f', 0, 0};
			bool const exifInApp1 = !app1.empty() && Begins(app1.front(), kExifMark, sizeof kExifMark);
			std::vector<std::uint8_t> exif = RawProfileRead(texts[kExifProfileText], "EXIF data", path);
			if (exif.empty() && !exifChunk && exifInApp1)
				exif = std::move(app1.front());
			if (Begins(exif, kExifMark, sizeof kExifMark))
				exif.erase(exif.begin(), exif.begin() + sizeof kExifMark);
			if (!exif.empty())
				image.SetExif(ReadableExifBlock(std::move(exif), path));
			// (what an "app1" profile holds besides those is said to be left out)
			if (std::any_of(
					app1.begin() + (exifInApp1 ? 1 : 0), app1.end(), [](std::vector<std::uint8_t> const& payload) {
						return !payload.empty() && !Begins(payload, kXmpPacketSignature, sizeof kXmpPacketSignature) &&
							   !Begins(payload, kXmpExtensionSignature, sizeof kXmpExtensionSignature);
					}))
				WarnRawProfileLeftOut(app1Keyword, path);

			PhotoshopMetadata const photoshop = ReadablePhotoshopResources(
				RawProfileRead(texts[kResourcesText], kTakenTexts[kResourcesText].what, path), path);
			PhotoshopMetadata fromIptc =
				ReadableIptcOrResources(RawProfileRead(texts[kIptcText], kTakenTexts[kIptcText].what, path), path);
			std::vector<std::uint8_t> iptc = fromIptc.iptc.empty() ? photoshop.iptc : std::move(fromIptc.iptc);
			std::vector<std::uint8_t> const& resources =
				photoshop.resources.empty() ? fromIptc.resources : photoshop.resources;
			if (!resources.empty())
				image.SetPhotoshopResources(ResourcesForOutput(resources, iptc));
			image.SetIptc(std::move(iptc));
		}

	} // namespace

	HostImage ReadPngImage(ImageSource& source, ImageReadOptions const& options)
	{
		std::string const& path = source.Name();
		SourceReads reads(source);
		PngState state;
		CreateState(state, true);
		png_structp png = state.png;
		png_infop info = state.info;
		// A read of the source that threw (a stream stopped) fails the read with what it threw.
		auto const fail = [&](char const* what) {
			reads.ThrowFailure();
			return ImageFileError(path, std::string(what) + (state.error.empty() ? "" : " (" + state.error + ")"));
		};

		int passes = 1;
		LinesWhileReading lines(path);
		MetadataChunks chunks(path, state);
		bool const headerRead = Guarded(state, [&] {
			png_set_read_fn(png, &reads, ReadFromSource);
			png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kChunksReadHere, kChunksReadHereCount);
			png_set_read_user_chunk_fn(png, &chunks, TakeChunk);
			png_set_chunk_malloc_max(png, kLargestPngChunkData);
			png_read_info(png, info);
			int const colourType = png_get_color_type(png, info);
			if (colourType == PNG_COLOR_TYPE_PALETTE)
				png_set_palette_to_rgb(png);
			if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
				png_set_expand_gray_1_2_4_to_8(png);
			if (png_get_valid(png, info, PNG_INFO_tRNS))
				png_set_tRNS_to_alpha(png);
			if (png_get_bit_depth(png, info) == 16 && HostIsLittleEndian())
				png_set_swap(png);
			passes = png_set_interlace_handling(png);
			png_read_update_info(png, info);
		});
		if (!headerRead)
			throw fail("not a readable PNG file");

		HostImage image = MakeImageFor(path, png_get_image_width(png, info), png_get_image_height(png, info),
									   png_get_channels(png, info), png_get_bit_depth(png, info), options);
		if (png_get_rowbytes(png, info) != image.RowBytes())
			throw ImageFileError(path, "unsupported PNG layout");
		// Row by row, each pass of an interlaced file over every row: no table of row pointers,
		// whose size only the header would decide. The end is read too, so that chunks after
		// the image data (eXIf may come there) are taken as well.
		if (!Guarded(state, [&] {
				for (int pass = 0; pass < passes; ++pass)
					for (int y = 0; y < image.Height(); ++y)
						png_read_row(png, image.Row(y), nullptr);
				png_read_end(png, info);
			}))
			throw fail("corrupt or truncated image data");
		if (image.BitDepth() == 16)
			FileSamplesToHost(image.Samples16(), image.SampleCount());
		if (state.outOfMemory || state.memoryShortIn != 0) // (what it passed over is as much the file's as the rest)
			throw std::bad_alloc();
		lines.Release();

		TakeMetadataChunks(chunks, image, path, !chunks.exifBlock.empty());
		if (!chunks.exifBlock.empty())
			image.SetExif(ReadableExifBlock(std::move(chunks.exifBlock), path));
		png_uint_32 perUnitX = 0, perUnitY = 0;
		int unit = PNG_RESOLUTION_UNKNOWN;
		if (png_get_pHYs(png, info, &perUnitX, &perUnitY, &unit) != 0 && perUnitX != 0 && perUnitY != 0 &&
			(unit == PNG_RESOLUTION_METER || perUnitX != perUnitY)) // square pixels without a unit say nothing
			image.SetResolution(unit == PNG_RESOLUTION_METER
									? ResolutionFromPixelsPerMetre(perUnitX, perUnitY)
									: PrintResolution{static_cast<double>(perUnitX), static_cast<double>(perUnitY),
													  ResolutionUnit::None});
		return image;
	}

	void WritePngImage(HostImage const& image, FileWriter& file, ImageWriteOptions const& options)
	{
		std::string const& path = file.Name();
		RequireImageToWrite(image, path);
		PngState state;
		CreateState(state, false);
		png_structp png = state.png;
		png_infop info = state.info;
		std::vector<std::uint16_t> fileRow(image.BitDepth() == 16 ? image.SamplesPerRow() : 0);
		std::vector<std::uint8_t> exif = ExifBlockForOutput(image.Exif(), kLargestExifChunk, path);
		std::vector<std::uint8_t> icc = image.IccProfile();
		TextChunks chunks = TextChunksFor(image, path);
		std::vector<png_text> const texts = chunks.Described();
		std::optional<PrintResolution> const resolution = ResolutionToWrite(image);
		WholeDensity const density = resolution ? PixelsPerMetre(*resolution) : WholeDensity{};

		bool profileRefused = false;
		bool const written = Guarded(state, [&] {
			png_init_io(png, file.Stream());
			// An ICC profile that libpng finds inconsistent is dropped rather than failing the write.
			png_set_benign_errors(png, 1);
			png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
						 image.BitDepth(), PngColourType(image.Channels()), PNG_INTERLACE_NONE,
						 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
			if (!icc.empty())
			{
				png_set_iCCP(png, info, "ICC profile", 0, icc.data(), static_cast<png_uint_32>(icc.size()));
				profileRefused = png_get_valid(png, info, PNG_INFO_iCCP) == 0;
			}
			if (resolution)
				png_set_pHYs(png, info, density.x, density.y,
							 resolution->unit == ResolutionUnit::None ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
			if (!exif.empty())
				png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
			if (!texts.empty())
				png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
			png_write_info(png, info);
			if (!chunks.xmp.empty())
				WriteXmpChunk(png, chunks.xmp);
			if (image.BitDepth() == 16 && HostIsLittleEndian())
				png_set_swap(png);
			for (int y = 0; y < image.Height(); ++y)
			{
				if (image.BitDepth() == 16)
				{
					HostSamplesToFile(image.Samples16() + image.SamplesPerRow() * static_cast<std::size_t>(y),
									  fileRow.data(), fileRow.size());
					png_write_row(png, reinterpret_cast<png_const_bytep>(fileRow.data()));
				}
				else
				{
					png_write_row(png, image.Row(y));
				}
				RowWritten(options, path, y + 1, image.Height());
			}
			png_write_end(png, nullptr); // eXIf went with the header; libpng would write it twice
		});
		if (!written)
			throw ImageFileError(path, file.WriteProblem(state.error));
		file.Close();
		if (profileRefused)
			WarnProfileLeftOut(icc, image.Channels(), state.profileProblem, path);
	}

} // namespace Wendale::ImageIO
