#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "InternetConfig.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"

namespace Wendale::TestSupport
{

	// Stands in for the program that opens web addresses while the object lives:
	// it records its arguments (their count, then each on a line of its own) and
	// exits with the given status.
	class RecordingURLOpener
	{
	public:
		explicit RecordingURLOpener(int exitStatus)
			: _program(_folder.GetPath() + "/opener"), _record(_folder.GetPath() + "/record"),
			  _variable(kURLOpenerVariable, _program.c_str())
		{
			std::ofstream script(_program);
			script << "#!/bin/sh\n"
				   << "printf '%s\\n' \"$#\" > '" << _record << "'\n"
				   << "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" << _record << "'; done\n"
				   << "exit " << exitStatus << "\n";
			script.close();
			chmod(_program.c_str(), 0755);
		}

		std::string GetRecord() const
		{
			std::ifstream record(_record);
			std::ostringstream text;
			text << record.rdbuf();
			return text.str();
		}

	private:
		ScopedTemporaryFolder _folder;
		std::string _program;
		std::string _record;
		ScopedEnvironmentVariable _variable;
	};

}
