/*
 * Converts between image files and the host's Document, and reads selection masks. ModeOfImage
 * picks the plug-in mode from channel count and bit depth. DocumentFromImage moves the image into
 * a Document with that mode, adding one extra channel when there is alpha, and ImageFromDocument
 * takes the image back out. ReadSelectionMask turns a one-channel image of the document's size
 * into one byte per pixel.
 */
#include "DocumentImages.h"

#include "ImageFile.h"
#include "ProgramError.h"
#include "SampleScaling.h"

#include <cstring>
#include <utility>

namespace Wendale::HostProgram
{

	using Wendale::HostStandin::Document;
	using Wendale::ImageIO::HostImage;

	int16_t ModeOfImage(HostImage const& image)
	{
		// One colour channel means greyscale; every other count is treated as RGB.
		bool const grey = image.ColourChannels() == 1;
		// Only a depth of 16 gives the 16-bit modes; every other depth maps to the 8-bit ones.
		if (image.BitDepth() == 16)
			return grey ? kWPModeGrey16 : kWPModeRGB16;
		return grey ? kWPModeGrey : kWPModeRGB;
	}

	std::string ModeName(int16_t mode)
	{
		char const* name = WPModeName(mode);
		// A mode that WPModeName has no name for is shown by number, for example "mode 42".
		return name ? name : "mode " + std::to_string(mode);
	}

	Document DocumentFromImage(HostImage image)
	{
		int16_t const mode = ModeOfImage(image);
		int const extraChannels = image.HasAlpha() ? 1 : 0;
		return Document(std::move(image), mode, extraChannels);
	}

	HostImage ImageFromDocument(Document& document)
	{
		return document.TakeImage();
	}

	std::vector<uint8_t> ReadSelectionMask(InputFile const& file, int width, int height,
										   Wendale::ImageIO::ImageReadOptions const& options)
	{
		HostImage const mask = file.ReadImage(options);
		std::string const& name = file.Name();
		// The kind of image is checked before its size, so an image that is wrong in both ways
		// reports its kind.
		if (mask.Channels() != 1)
			throw ProgramError(name + ": a selection must be a greyscale image without alpha");
		if (mask.Width() != width || mask.Height() != height)
			throw ProgramError(name + ": the selection is " + std::to_string(mask.Width()) + "x" +
							   std::to_string(mask.Height()) + ", the image " + std::to_string(width) + "x" +
							   std::to_string(height));
		// One byte per sample; with a single channel this is width times height bytes.
		std::vector<uint8_t> selection(mask.SampleCount());
		// 8-bit samples are copied as they are; any other depth is read as 16-bit and narrowed
		// with Host16To8.
		if (mask.BitDepth() == 8)
		{
			std::memcpy(selection.data(), mask.Samples8(), selection.size());
		}
		else
		{
			std::uint16_t const* samples = mask.Samples16();
			for (std::size_t i = 0; i < selection.size(); ++i)
				selection[i] = Wendale::ImageIO::Host16To8(samples[i]);
		}
		return selection;
	}

} // namespace Wendale::HostProgram
