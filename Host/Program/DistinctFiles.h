// The files of one run must be different files: an output that is also the input, the
// action file or the selection mask would silently replace it. Files are compared by
// device and inode, following links; a file that does not exist yet is the name in its
// folder (that folder's device and inode), so two spellings of one new file are one file.
#pragma once

#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct RunFile
	{
		std::string role; // "the input", "the output", ...
		std::string path; // "-" (a standard stream) is never compared
	};

	// ProgramError (usage) naming the later of the first two files that are one file.
	void RequireDistinctFiles(std::vector<RunFile> const& files);

} // namespace Wendale::HostProgram
