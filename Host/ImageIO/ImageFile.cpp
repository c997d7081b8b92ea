#include "ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CodecSupport.h"
#include "ImageCodecs.h"
#include "ImageFileWarnings.h"
#include "PendingOutputFile.h"

namespace Wendale::ImageIO
{
	namespace
	{

		std::string LowerCaseExtension(const std::string& path)
		{
			const std::size_t slash = path.find_last_of('/');
			const std::size_t dot = path.find_last_of('.');
			if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
				return {};
			std::string extension = path.substr(dot + 1);
			std::transform(extension.begin(), extension.end(), extension.begin(),
						   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
			return extension;
		}

	} // namespace

	ImageFileFormat DetectImageFileFormat(const std::string& path)
	{
		std::FILE* file = std::fopen(path.c_str(), "rb");
		if (file == nullptr)
			throw ImageFileError(path, std::string("cannot open: ") + std::strerror(errno));
		unsigned char head[8] = {};
		const std::size_t got = std::fread(head, 1, sizeof head, file);
		const int readError = std::ferror(file) != 0 ? errno : 0;
		std::fclose(file);
		if (readError != 0)
			throw ImageFileError(path, std::string("cannot read: ") + std::strerror(readError));
		static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
		if (got >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
						 (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
			return ImageFileFormat::Tiff;
		if (got == 8 && std::memcmp(head, kPng, 8) == 0)
			return ImageFileFormat::Png;
		if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
			return ImageFileFormat::Jpeg;
		throw ImageFileError(path, got == 0 ? "empty file" : "not a TIFF, PNG or JPEG image");
	}

	ImageFileFormat OutputFormatFor(const std::string& path)
	{
		const std::string extension = LowerCaseExtension(path);
		if (extension == "tif" || extension == "tiff")
			return ImageFileFormat::Tiff;
		if (extension == "png")
			return ImageFileFormat::Png;
		if (extension == "jpg" || extension == "jpeg")
			return ImageFileFormat::Jpeg;
		throw ImageFileError(path, "unknown output file type (use .tif, .tiff, .png, .jpg or .jpeg)");
	}

	HostImage ReadImageFile(const std::string& path, const ImageReadOptions& options)
	{
		const ImageFileFormat format = DetectImageFileFormat(path);
		try
		{
			switch (format)
			{
				case ImageFileFormat::Tiff:
					return ReadTiffImage(path, options);
				case ImageFileFormat::Png:
					return ReadPngImage(path, options);
				case ImageFileFormat::Jpeg:
					return ReadJpegImage(path, options);
			}
		}
		catch (const std::bad_alloc&)
		{
			throw ImageFileError(path, NotEnoughMemoryTo("read the image"));
		}
		throw ImageFileError(path, "unknown image format");
	}

	void WriteImageFileAs(const HostImage& image, ImageFileFormat format, const std::string& path,
						  const ImageWriteOptions& options)
	{
		try
		{
			switch (format)
			{
				case ImageFileFormat::Tiff:
					return WriteTiffImage(image, path, options);
				case ImageFileFormat::Png:
					return WritePngImage(image, path, options);
				case ImageFileFormat::Jpeg:
					return WriteJpegImage(image, path, options);
			}
		}
		catch (const std::bad_alloc&)
		{
			throw ImageFileError(path, NotEnoughMemoryTo("write the image"));
		}
	}

	void WriteImageFile(const HostImage& image, const std::string& path, const ImageWriteOptions& options)
	{
		const ImageFileFormat format = OutputFormatFor(path);
		PendingOutputFile output(path);
		try
		{
			const ScopedImageFileWarnings named(output.TemporaryPath(), path);
			WriteImageFileAs(image, format, output.TemporaryPath(), options);
		}
		catch (const ImageFileError& error)
		{
			throw ImageFileError(path, error.Problem()); // name the file the caller asked for
		}
		output.Commit();
	}

} // namespace Wendale::ImageIO
