/*
 * Keeps a per-thread chain of warning receivers: each scope becomes current on construction and
 * restores the one it found on destruction (so scopes must end in reverse order), and
 * WarnAboutImageFile hands its one-line message to the innermost.
 */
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

	ScopedImageFileWarnings::ScopedImageFileWarnings(std::string actualPath, std::string shownPath,
													 std::string photograph)
		: _outer(current)
	{
		_receiver = [outer = _outer, actualPath = std::move(actualPath), shownPath = std::move(shownPath),
					 photograph = std::move(photograph)](std::string const& line) {
			if (outer == nullptr || !outer->_receiver)
				return;
			std::string const actualPrefix = actualPath + ": ";
			if (line.compare(0, actualPrefix.size(), actualPrefix) != 0)
				return outer->_receiver(line);
			std::string problem = line.substr(actualPrefix.size());
			// Resumes past each replacement, so a shown path containing the actual one is not
			// rewritten again; e.g. "t.tmp: too large for t.tmp" with shown "out.png" and
			// photograph "in.tif" becomes "in.tif: too large for out.png".
			for (std::size_t at = problem.find(actualPath); at != std::string::npos;
				 at = problem.find(actualPath, at + shownPath.size()))
				problem.replace(at, actualPath.size(), shownPath);
			if (photograph.empty())
				return outer->_receiver(shownPath + ": " + problem);
			if (problem.find(shownPath) == std::string::npos)
				problem += " (writing " + shownPath + ")";
			outer->_receiver(photograph + ": " + problem);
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

	std::string Listed(std::vector<std::string> const& names)
	{
		std::string text;
		for (std::size_t i = 0; i < names.size(); ++i)
			text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
		return text;
	}

} // namespace Wendale::ImageIO
