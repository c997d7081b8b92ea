#include "ImageFileWarnings.h"

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		thread_local ScopedImageFileWarnings* current = nullptr;

	} // namespace

	ScopedImageFileWarnings::ScopedImageFileWarnings(ImageFileWarningReceiver receiver)
		: receiver_(std::move(receiver)), outer_(current)
	{
		current = this;
	}

	ScopedImageFileWarnings::ScopedImageFileWarnings(std::string actualPath, std::string shownPath) : outer_(current)
	{
		const std::string actualPrefix = actualPath + ": ";
		receiver_ = [outer = outer_, actualPrefix, shownPath = std::move(shownPath)](std::string const& line) {
			if (outer == nullptr || !outer->receiver_)
				return;
			if (line.compare(0, actualPrefix.size(), actualPrefix) == 0)
				outer->receiver_(shownPath + ": " + line.substr(actualPrefix.size()));
			else
				outer->receiver_(line);
		};
		current = this;
	}

	ScopedImageFileWarnings::~ScopedImageFileWarnings()
	{
		current = outer_;
	}

	void WarnAboutImageFile(std::string const& path, std::string const& problem)
	{
		if (current != nullptr && current->receiver_)
			current->receiver_(ImageFileError(path, problem).what()); // one line, as errors are
	}

} // namespace Wendale::ImageIO
