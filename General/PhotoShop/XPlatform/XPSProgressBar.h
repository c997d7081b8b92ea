#pragma once

#include "XProgressBarWithSubRange.h"

// A progress bar shown by the host: each report goes to the host's progress
// callback on a 0..1000 scale and then polls the host's abort callback; an
// abort raises the host layer's user-cancel exception.
class XPSProgressBar : public XProgressBarWithSubRange
{
public:
	XPSProgressBar(unsigned int steps, bool hidden);
	void SetOveralProgressFraction(float fraction) override;
};
