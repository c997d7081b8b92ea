#pragma once

// The peers of the benchmarks: reference implementations users would otherwise
// pick, run on the same image size in the same benchmark run by the tree's
// script, Benchmarks/Peers/peers.py (under /usr/bin/python3; it installs its
// Debian packages when they are missing and it runs as root). Its lines are
// echoed with a "peer " prefix.

#include <string>

namespace Wendale::TestSupport
{

	// The seconds the named peer took by its own timing, or 0 when it could not be run.
	double RunPeerScript(std::string const& name, int width, int height);

} // namespace Wendale::TestSupport
