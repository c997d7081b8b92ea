// The host program's run of a JPEG hands the image's camera to the filter: a
// filter asking the parameters' own EXIF query sees the file's f-number and
// pixel size, and an image whose EXIF cannot be used runs as one without.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "FilterRun.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "XPSFilterRecordLock.h"
#include "XParametersThatCanProvideOTFInformation.h"

namespace
{
	// What the filter learnt of the camera in its last run.
	struct Seen
	{
		int runs = 0;
		bool hostOffersEXIF = false;
		bool values = false;
		float fStop = 0;
		float pixelSize = 0;
		std::string camera;
	};
	Seen seen;

	// Asks what a parameter set asks at the start of a run, and asks for no
	// pixels: the output is the input.
	void CameraProbePlugin(short selector, FilterRecord* record, long*, short* result)
	{
		*result = kWPNoError;
		if (selector != kWPSelectorStart)
			return;
		XPSFilterRecordLock const lock(record, selector);
		++seen.runs;
		seen.hostOffersEXIF = XParametersThatCanProvideOTFInformation::HostApplicationSupportsEXIF();
		boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const exif =
			XParametersThatCanProvideOTFInformation::GetPixelSizeAndFStopFromEXIF();
		seen.values = static_cast<bool>(exif);
		if (exif && exif->HaveFStop())
			seen.fStop = *exif->GetFStopValueHolder()->GetValue();
		if (exif && exif->HavePixelSize())
			seen.pixelSize = *exif->GetPixelSizeValueHolder()->GetValue();
		if (exif && exif->GetSuggestedCameraManufacturer())
			seen.camera = *exif->GetSuggestedCameraManufacturer() + " " + *exif->GetSuggestedCameraModel();
	}

	void RunOn(std::vector<std::uint8_t> const& exif)
	{
		Wendale::TestSupport::TemporaryFolder folder;
		Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(24, 16, 3, 8);
		image.SetExif(exif);
		Wendale::ImageIO::WriteImageFile(image, folder.Path("in.jpg"));
		Wendale::HostProgram::FilterJob job;
		job.inputPath = folder.Path("in.jpg");
		job.outputPath = folder.Path("out.jpg");
		Wendale::HostStandin::PluginProperties properties;
		properties.productName = "Camera probe";
		properties.imageModes = {1, 3};
		seen = Seen{};
		Wendale::HostProgram::RunFilterJob(
			*Wendale::HostStandin::PluginBundle::FromEntryPoint(CameraProbePlugin, properties), job);
	}

	std::vector<std::uint8_t> Encode(Exiv2::ExifData& exif, Exiv2::ByteOrder order)
	{
		Exiv2::Blob blob;
		Exiv2::ExifParser::encode(blob, order, exif);
		return blob;
	}
}

TEST(FilterHostEXIF, AJpegsCameraReachesTheFilter)
{
	for (Wendale::ImageIO::ByteOrder const order :
		 {Wendale::ImageIO::ByteOrder::LittleEndian, Wendale::ImageIO::ByteOrder::BigEndian})
	{
		RunOn(Wendale::TestSupport::CameraExifBlock(order));
		EXPECT_EQ(1, seen.runs);
		EXPECT_TRUE(seen.hostOffersEXIF);
		ASSERT_TRUE(seen.values);
		EXPECT_FLOAT_EQ(2.8f, seen.fStop);
		EXPECT_FLOAT_EQ(5e-6f, seen.pixelSize);
		EXPECT_EQ("Testmaker Model 7", seen.camera);
	}
}

TEST(FilterHostEXIF, AJpegWithUnusableEXIFRunsAsOneWithout)
{
	// Well-formed, so the host passes it on, but nothing in it can be used.
	Exiv2::ExifData unusable;
	unusable["Exif.Image.Make"] = "Testmaker";
	unusable["Exif.Photo.FNumber"] = Exiv2::URational(28, 0);
	unusable["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(0, 1);
	unusable["Exif.Photo.FocalPlaneResolutionUnit"] = std::uint16_t{3};
	std::vector<std::uint8_t> const damaged = Encode(unusable, Exiv2::bigEndian);

	// Damaged in its structure: the Exif directory lies beyond the block.
	std::vector<std::uint8_t> cut = Wendale::TestSupport::CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian);
	cut.resize(cut.size() / 3);

	for (std::vector<std::uint8_t> const& exif : {damaged, cut, std::vector<std::uint8_t>()})
	{
		RunOn(exif);
		EXPECT_EQ(1, seen.runs);
		EXPECT_FALSE(seen.values);
	}
}
