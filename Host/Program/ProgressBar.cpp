/*
 * Draws a one-line progress bar, rewritten in place after a carriage return. Report redraws only
 * when the whole percent changes. Phase renames the stage and forces the next draw, and Clear,
 * also run by the destructor, blanks the widest line drawn.
 */
#include "ProgressBar.h"

#include <algorithm>

namespace Wendale::HostProgram
{

	namespace
	{

		int const barWidth = 30;

	} // namespace

	ProgressBar::ProgressBar(std::ostream& terminal, bool enabled, std::string label)
		: _terminal(terminal), _enabled(enabled), _label(std::move(label))
	{
	}

	ProgressBar::~ProgressBar()
	{
		Clear();
	}

	void ProgressBar::Phase(std::string name)
	{
		if (name == _phase)
			return;
		_phase = std::move(name);
		_shownPercent = -1;
	}

	void ProgressBar::Report(int32_t done, int32_t total)
	{
		if (!_enabled || total <= 0)
			return;
		// Multiplied in 64 bits so that done*100 cannot overflow; for example, 3 of 7 gives 42.
		int const percent = static_cast<int>(std::clamp<int64_t>(int64_t{done} * 100 / total, 0, 100));
		if (percent == _shownPercent)
			return;
		_shownPercent = percent;
		// At 42%, this gives 12 '#' and 18 '.'.
		int const filled = percent * barWidth / 100;
		std::string const line = _label + (_phase.empty() ? "" : ", " + _phase) + " [" + std::string(filled, '#') +
								 std::string(barWidth - filled, '.') + "] " + std::to_string(percent) + "%";
		// A shorter line than the one shown is padded so that none of it is left.
		_terminal << '\r' << line << std::string(_shownWidth > line.size() ? _shownWidth - line.size() : 0, ' ')
				  << std::flush;
		// The widest line drawn is kept so that Clear blanks all of it.
		_shownWidth = std::max(_shownWidth, line.size());
	}

	void ProgressBar::Clear()
	{
		if (_shownWidth == 0)
			return;
		_terminal << '\r' << std::string(_shownWidth, ' ') << '\r' << std::flush;
		_shownWidth = 0;
		_shownPercent = -1;
	}

} // namespace Wendale::HostProgram
