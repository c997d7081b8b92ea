#include "ProgressBar.h"

#include <algorithm>

namespace Wendale::HostProgram
{

	namespace
	{

		int const barWidth = 30;

	} // namespace

	ProgressBar::ProgressBar(std::ostream& terminal, bool enabled, std::string label)
		: terminal(terminal), enabled(enabled), label(std::move(label))
	{
	}

	ProgressBar::~ProgressBar()
	{
		Clear();
	}

	void ProgressBar::Phase(std::string name)
	{
		if (name == phase)
			return;
		phase = std::move(name);
		shownPercent = -1;
	}

	void ProgressBar::Report(int32_t done, int32_t total)
	{
		if (!enabled || total <= 0)
			return;
		int const percent = static_cast<int>(std::clamp<int64_t>(int64_t{done} * 100 / total, 0, 100));
		if (percent == shownPercent)
			return;
		shownPercent = percent;
		int const filled = percent * barWidth / 100;
		std::string const line = label + (phase.empty() ? "" : ", " + phase) + " [" + std::string(filled, '#') +
								 std::string(barWidth - filled, '.') + "] " + std::to_string(percent) + "%";
		// A shorter line than the one shown is padded so that none of it is left.
		terminal << '\r' << line << std::string(shownWidth > line.size() ? shownWidth - line.size() : 0, ' ')
				 << std::flush;
		shownWidth = std::max(shownWidth, line.size());
	}

	void ProgressBar::Clear()
	{
		if (shownWidth == 0)
			return;
		terminal << '\r' << std::string(shownWidth, ' ') << '\r' << std::flush;
		shownWidth = 0;
		shownPercent = -1;
	}

} // namespace Wendale::HostProgram
