#pragma once

#include <deque>
#include <functional>
#include <string>

#include "WindowingCore.h"
#include "WindowingInput.h"

namespace Windowing
{
	// A headless backend for tests. Making one installs it and starts from a
	// fresh windowing state; destroying it restores the previous backend.
	// Modal loops run the scripted steps, one per turn, so a step sees the live
	// dialog and acts through Input. A loop whose steps run out ends with a
	// violation. Alerts take the queued answers, else their default button.
	class ScriptedBackend : public Backend
	{
	public:
		using Step = std::function<void()>;

		ScriptedBackend();
		~ScriptedBackend() override;
		ScriptedBackend(ScriptedBackend const&) = delete;
		ScriptedBackend& operator=(ScriptedBackend const&) = delete;

		void Script(std::deque<Step> steps);
		void AnswerAlerts(std::deque<DialogItemIndex> answers);
		size_t StepsLeft() const { return _steps.size(); }

		bool Pump(WindowRef window) override;
		DialogItemIndex RunAlert(Alert const& alert) override;

	private:
		std::deque<Step> _steps;
		std::deque<DialogItemIndex> _answers;
		Backend* _previous;
		bool _previousOnScreen;
	};

	// Writes the image as a binary PPM file (for test artefacts); false on failure.
	bool WritePortImage(PortImage const& image, std::string const& path);
}
