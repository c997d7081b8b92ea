// libFuzzer target: any bytes as an image's EXIF block. The camera values
// must come out as values the optical models accept, or as none; nothing else
// may leave the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XBytesDataReader.h"
#include "XPixelSizeAndFStop.h"
#include "XStoksethParametersFromEXIF.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	boost::shared_ptr<XDataReader> const reader(new XBytesDataReader(std::vector<unsigned char>(data, data + size)));
	XStoksethParametersFromEXIF const parameters(reader);
	boost::shared_ptr<XEXIFValues> const values = parameters.ManufactureEXIFValuesFromSelf();
	if (values->fStop && !XPixelSizeAndFStop::IsPlausibleFStop(*values->fStop))
		std::abort();
	if (values->pixelSize && !XPixelSizeAndFStop::IsPlausiblePixelSize(*values->pixelSize))
		std::abort();
	return 0;
}
