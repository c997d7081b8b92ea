// The progress bar of a run on standard error: one line redrawn in place whenever the
// whole percentage or the phase (reading, filtering, writing) changes, cleared when the
// run ends. Silent when disabled (standard
// error is not a terminal, or the user asked for quiet).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Wendale::HostProgram
{

	class ProgressBar
	{
	public:
		ProgressBar(std::ostream& terminal, bool enabled, std::string label);
		~ProgressBar(); // clears the line
		ProgressBar(ProgressBar const&) = delete;
		ProgressBar& operator=(ProgressBar const&) = delete;

		// The phase the next reports belong to, shown after the label ("" for none).
		void Phase(std::string phase);
		// A progress report: done out of total (total <= 0 is ignored).
		void Report(int32_t done, int32_t total);
		void Clear();

	private:
		std::ostream& _terminal;
		bool _enabled;
		std::string _label;
		std::string _phase;
		int _shownPercent = -1;
		std::size_t _shownWidth = 0;
	};

} // namespace Wendale::HostProgram
