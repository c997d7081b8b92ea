// Any bytes as an image's EXIF block, read for the camera the optical models need: the
// camera values must come out as values the models accept, or as none; nothing else may
// leave the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Check.h"
#include "XBytesDataReader.h"
#include "XPixelSizeAndFStop.h"
#include "XStoksethParametersFromEXIF.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	boost::shared_ptr<XDataReader> const reader(new XBytesDataReader(std::vector<unsigned char>(data, data + size)));
	XStoksethParametersFromEXIF const parameters(reader);
	boost::shared_ptr<XEXIFValues> const values = parameters.ManufactureEXIFValuesFromSelf();
	Fuzz::Check(!values->fStop || XPixelSizeAndFStop::IsPlausibleFStop(*values->fStop),
				"an f-stop read is one the models accept");
	Fuzz::Check(!values->pixelSize || XPixelSizeAndFStop::IsPlausiblePixelSize(*values->pixelSize),
				"a pixel size read is one the models accept");
	return 0;
}
