#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

// The camera values of an EXIF block; each is empty when the block lacks it.
struct XEXIFValues
{
	boost::shared_ptr<float> fStop;
	// Metres.
	boost::shared_ptr<float> pixelSize;
	boost::shared_ptr<std::string> make;
	boost::shared_ptr<std::string> model;
};
