/*
 * Runs the peers script under /usr/bin/python3 for one peer and image size, echoes its output and
 * returns the time the peer reports.
 */
#include "PeerScript.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>

#include "ChildProcess.h"

namespace Wendale::TestSupport
{

	double RunPeerScript(std::string const& name, int width, int height)
	{
		ProgramResult result;
		try
		{
			result = RunProgram({{"/usr/bin/python3", WENDALE_PEERS_SCRIPT, name, "--width", std::to_string(width),
								  "--height", std::to_string(height)},
								 {},
								 true});
		}
		catch (std::exception const& e)
		{
			std::cout << "peer " << name << " not run: " << e.what() << "\n";
			return 0.0;
		}
		double seconds = 0.0;
		std::string const prefix = name + ": ";
		std::istringstream lines(result.out + result.err);
		for (std::string line; std::getline(lines, line);)
		{
			std::cout << "peer " << line << "\n";
			// The last line of stdout, then stderr, beginning "name: " sets the seconds.
			if (line.compare(0, prefix.size(), prefix) == 0)
				seconds = std::atof(line.c_str() + prefix.size());
		}
		// A non-zero exit status discards any time read.
		return result.status == 0 ? seconds : 0.0;
	}

} // namespace Wendale::TestSupport
