#pragma once

#include <stdexcept>
#include <string>

namespace Wendale::ImageIO
{

	// The one error of the image-file layer: a single line naming the file and the problem,
	// for example "photo.tif: truncated file (read error on strip 3)".
	class ImageFileError : public std::runtime_error
	{
	public:
		ImageFileError(std::string const& path, std::string const& problem)
			: std::runtime_error(path + ": " + OneLine(problem)), _path(path), _problem(OneLine(problem))
		{
		}

		std::string const& Path() const { return _path; }
		std::string const& Problem() const { return _problem; }

	private:
		// Library messages sometimes span lines; the error stays one line.
		static std::string OneLine(std::string text)
		{
			for (char& c : text)
				if (c == '\n' || c == '\r')
					c = ' ';
			while (!text.empty() && text.back() == ' ')
				text.pop_back();
			return text;
		}

		std::string _path;
		std::string _problem;
	};

	// A file whose header declares an image larger than the readers were allowed to take.
	class ImageTooLargeError : public ImageFileError
	{
	public:
		using ImageFileError::ImageFileError;
	};

} // namespace Wendale::ImageIO
