#pragma once

#include <utility>

// A progress bar counted in steps. A bar made while another one is top level
// becomes a sub-task of that bar's current step, so code that knows nothing of
// its callers can report its own steps and the user still sees one bar moving
// forward. Each thread has its own top-level bar.
class XProgressBarWithSubRange
{
public:
	typedef std::pair<float, float> XRange;

	XProgressBarWithSubRange(unsigned int steps, bool hidden);
	virtual ~XProgressBarWithSubRange();

	XProgressBarWithSubRange(XProgressBarWithSubRange const&) = delete;
	XProgressBarWithSubRange& operator=(XProgressBarWithSubRange const&) = delete;

	// Reports the overall fraction done, 0 to 1.
	virtual void SetOveralProgressFraction(float fraction) = 0;

	// Counts one finished step and, when the bar is shown, reports it.
	void Increment();

	bool IsSubProgress() const;
	// A sub-task follows its parent; a top-level bar is shown unless hidden.
	bool IsProgressSupposedToBeShown() const;
	XRange GetMyEntireRange() const;
	XRange GetRangeOfMyCurrentSubTask() const;
	float GetOveralProgressFraction() const;

	static XRange GetSubRange(XRange const& range, unsigned long steps, unsigned long step);
	static float GetSizeOfRange(XRange const& range);

private:
	XProgressBarWithSubRange* _parent;
	bool _hidden;
	unsigned int _steps;
	unsigned int _stepsDone;

	static thread_local XProgressBarWithSubRange* topLevelParent;
};
