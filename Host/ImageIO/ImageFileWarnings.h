#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Wendale::ImageIO
{

	// Readers and writers that leave metadata out (damaged, or not representable in the
	// output format) say so here instead of failing: one line naming the file and what was
	// left out. The lines go to the receiver installed on the calling thread, innermost
	// first; without one they are dropped.
	using ImageFileWarningReceiver = std::function<void(std::string const& line)>;

	class ScopedImageFileWarnings
	{
	public:
		explicit ScopedImageFileWarnings(ImageFileWarningReceiver receiver);
		// Passes the lines on to the receiver outside, naming `shownPath` wherever the code
		// inside names `actualPath` (a temporary file standing for the output). Where
		// `photograph` is given (the input the output is made of), a line about the output
		// begins with it instead, as every other line of the run does, and names the output
		// in its text (the writers name it so; a line that does not is told where it goes).
		ScopedImageFileWarnings(std::string actualPath, std::string shownPath, std::string photograph = {});
		~ScopedImageFileWarnings();
		ScopedImageFileWarnings(ScopedImageFileWarnings const&) = delete;
		ScopedImageFileWarnings& operator=(ScopedImageFileWarnings const&) = delete;

	private:
		ImageFileWarningReceiver _receiver;
		ScopedImageFileWarnings* _outer;
		friend void WarnAboutImageFile(std::string const& path, std::string const& problem);
	};

	// "path: problem" to the receiver in scope.
	void WarnAboutImageFile(std::string const& path, std::string const& problem);

	// Names as a line lists them: "A", "A and B", "A, B and C".
	std::string Listed(std::vector<std::string> const& names);

} // namespace Wendale::ImageIO
