// The peers' script of the benchmarks: reference implementations users would
// otherwise pick, run in the same benchmark run on the same image size.
//
// The script is WENDALE_PEERS_SCRIPT when set, else the fallback given (the
// benchmarks pass ../shared/bench/peers.py beside the source tree). It runs
// under /usr/bin/python3 and prints '<name>: <seconds> s (...)' per peer; its
// lines are echoed with a "peer " prefix.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace Wendale::HostStandin
{
	// The seconds the named peer took by its own timing, or 0 when there is no
	// script or it could not be run.
	inline double RunPeerScript(std::string const& name, int width, int height, std::string const& fallback)
	{
		char const* const variable = std::getenv("WENDALE_PEERS_SCRIPT");
		std::string const script = variable != nullptr ? variable : fallback;
		if (!std::ifstream(script))
		{
			std::cout << "no peer script (set WENDALE_PEERS_SCRIPT)\n";
			return 0.0;
		}
		std::string const command = "/usr/bin/python3 '" + script + "' " + name + " --width " + std::to_string(width) +
									" --height " + std::to_string(height) + " 2>&1";
		std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
		if (!pipe)
			return 0.0;
		double seconds = 0.0;
		std::string const prefix = name + ": ";
		char line[512];
		while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
		{
			std::cout << "peer " << line;
			std::string const text(line);
			if (text.compare(0, prefix.size(), prefix) == 0)
				seconds = std::atof(text.c_str() + prefix.size());
		}
		return seconds;
	}
}
