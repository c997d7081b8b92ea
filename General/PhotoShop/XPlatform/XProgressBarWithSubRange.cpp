/*
 * A bar links at construction to the thread's top-level bar, if there is one, and otherwise
 * becomes top level itself. The overall fraction is the start of the current step's range, found
 * through the parent's current step. For example, a parent of 4 steps with 1 done covers 0.25 to
 * 0.5. A child of 5 steps with 2 done then reports 0.25 + 2 × 0.05 = 0.35.
 */
#include "XProgressBarWithSubRange.h"

// Only the top-level bar is recorded, so a bar made under a sub-task also takes the top-level bar
// as its parent.
thread_local XProgressBarWithSubRange* XProgressBarWithSubRange::topLevelParent = nullptr;

XProgressBarWithSubRange::XProgressBarWithSubRange(unsigned int steps, bool hidden)
	: _parent(topLevelParent), _hidden(hidden), _steps(steps), _stepsDone(0)
{
	if (_parent == nullptr)
		topLevelParent = this;
}

XProgressBarWithSubRange::~XProgressBarWithSubRange()
{
	// Only the top-level bar clears the slot; destroying a sub-task bar leaves it alone.
	if (topLevelParent == this)
		topLevelParent = nullptr;
}

void XProgressBarWithSubRange::Increment()
{
	++_stepsDone;
	if (IsProgressSupposedToBeShown())
		SetOveralProgressFraction(GetOveralProgressFraction());
}

bool XProgressBarWithSubRange::IsSubProgress() const
{
	return _parent != nullptr;
}

bool XProgressBarWithSubRange::IsProgressSupposedToBeShown() const
{
	return _parent != nullptr ? _parent->IsProgressSupposedToBeShown() : !_hidden;
}

XProgressBarWithSubRange::XRange XProgressBarWithSubRange::GetMyEntireRange() const
{
	return _parent != nullptr ? _parent->GetRangeOfMyCurrentSubTask() : XRange(0.0f, 1.0f);
}

XProgressBarWithSubRange::XRange XProgressBarWithSubRange::GetRangeOfMyCurrentSubTask() const
{
	return GetSubRange(GetMyEntireRange(), _steps, _stepsDone);
}

float XProgressBarWithSubRange::GetOveralProgressFraction() const
{
	// When every step is done, the start is the range's end: 3 of 3 steps over 0 to 1 gives 1.0.
	return GetRangeOfMyCurrentSubTask().first;
}

XProgressBarWithSubRange::XRange XProgressBarWithSubRange::GetSubRange(XRange const& range, unsigned long steps,
																	   unsigned long step)
{
	// steps must be nonzero; the range is split evenly, so 0 to 1 over 4 steps gives a size of
	// 0.25 and step 2 starts at 0.5.
	float const size = (range.second - range.first) / static_cast<float>(steps);
	float const start = static_cast<float>(step) * size + range.first;
	return XRange(start, start + size);
}

float XProgressBarWithSubRange::GetSizeOfRange(XRange const& range)
{
	return range.second - range.first;
}
