#include "ImageFileWarnings.h"

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		thread_local ScopedImageFileWarnings* current = nullptr;

	} // namespace

	ScopedImageFileWarnings::ScopedImageFileWarnings(ImageFileWarningReceiver receiver)
		: _receiver(std::move(receiver)), _outer(current)
	{
		current = this;
	}

	ScopedImageFileWarnings::ScopedImageFileWarnings(std::string actualPath, std::string shownPath) : _outer(current)
	{
		std::string const actualPrefix = actualPath + ": ";
		_receiver = [outer = _outer, actualPrefix, shownPath = std::move(shownPath)](std::string const& line) {
			if (outer == nullptr || !outer->_receiver)
				return;
			if (line.compare(0, actualPrefix.size(), actualPrefix) == 0)
				outer->_receiver(shownPath + ": " + line.substr(actualPrefix.size()));
			else
				outer->_receiver(line);
		};
		current = this;
	}

	ScopedImageFileWarnings::~ScopedImageFileWarnings()
	{
		current = _outer;
	}

	void WarnAboutImageFile(std::string const& path, std::string const& problem)
	{
		if (current != nullptr && current->_receiver)
			current->_receiver(ImageFileError(path, problem).what()); // one line, as errors are
	}

} // namespace Wendale::ImageIO
