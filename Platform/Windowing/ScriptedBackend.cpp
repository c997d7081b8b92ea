/*
 * Drives modal loops and alerts from queues that a test fills: each Pump runs one queued step and
 * each RunAlert takes one queued answer. Construction installs this object off screen and resets
 * the windowing state. Destruction resets again, then restores the previous backend and on-screen
 * flag.
 */
#include "ScriptedBackend.h"

#include <fstream>

namespace Windowing
{
	ScriptedBackend::ScriptedBackend() : _previous(SetBackend(this)), _previousOnScreen(IsOnScreen())
	{
		SetOnScreen(false);
		Reset();
	}

	ScriptedBackend::~ScriptedBackend()
	{
		Reset();
		SetBackend(_previous);
		SetOnScreen(_previousOnScreen);
	}

	void ScriptedBackend::Script(std::deque<Step> steps)
	{
		for (Step& step : steps)
			_steps.push_back(std::move(step));
	}

	void ScriptedBackend::AnswerAlerts(std::deque<DialogItemIndex> answers)
	{
		for (DialogItemIndex answer : answers)
			_answers.push_back(answer);
	}

	bool ScriptedBackend::Pump(WindowRef)
	{
		if (_steps.empty())
			return false;
		Step const step = std::move(_steps.front());
		_steps.pop_front();
		// The step leaves the queue before it runs, so steps that it scripts are appended after
		// the remaining ones.
		step();
		return true;
	}

	DialogItemIndex ScriptedBackend::RunAlert(Alert const& alert)
	{
		if (_answers.empty())
			return alert.defaultButton;
		DialogItemIndex const answer = _answers.front();
		_answers.pop_front();
		return answer;
	}

	bool WritePortImage(PortImage const& image, std::string const& path)
	{
		std::ofstream file(path, std::ios::binary);
		file << "P6\n" << image.width << ' ' << image.height << "\n255\n";
		for (RGB8 const& pixel : image.pixels)
			file.put(static_cast<char>(pixel.red))
				.put(static_cast<char>(pixel.green))
				.put(static_cast<char>(pixel.blue));
		return static_cast<bool>(file);
	}
}
