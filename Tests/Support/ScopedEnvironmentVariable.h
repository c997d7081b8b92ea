#pragma once

#include <stdlib.h>

#include <string>

namespace Wendale::TestSupport
{

	// Sets (or, given a null value, removes) an environment variable for the
	// object's lifetime, then restores what was there before.
	class ScopedEnvironmentVariable
	{
	public:
		ScopedEnvironmentVariable(char const* name, char const* value) : _name(name)
		{
			char const* previous = getenv(name);
			_hadValue = previous != nullptr;
			if (_hadValue)
				_previous = previous;
			Set(value);
		}
		~ScopedEnvironmentVariable() { Set(_hadValue ? _previous.c_str() : nullptr); }
		ScopedEnvironmentVariable(ScopedEnvironmentVariable const&) = delete;
		ScopedEnvironmentVariable& operator=(ScopedEnvironmentVariable const&) = delete;

	private:
		void Set(char const* value)
		{
			if (value == nullptr)
				unsetenv(_name.c_str());
			else
				setenv(_name.c_str(), value, 1);
		}

		std::string _name;
		bool _hadValue;
		std::string _previous;
	};

}
