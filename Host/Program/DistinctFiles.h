// The files of one run must be different files: an output that is also the input, the
// action file or the selection mask would silently replace it. Files are compared by
// device and inode, following links; a file that does not exist yet is the name in its
// folder (that folder's device and inode), so two spellings of one new file are one file,
// and so is a link that names it.
// The standard streams count as the files they are: an input redirected from a file
// ("-" read from photo.png) is that file, and so is an output redirected to one; a stream
// on a device is none.
#pragma once

#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct RunFile
	{
		std::string role; // "the input", "the output", ...
		std::string path; // "-": the standard stream below
		int stream = -1; // the descriptor "-" stands for (standard input or output); -1: none
	};

	// ProgramError (usage) naming the later of the first two files that are one file.
	void RequireDistinctFiles(std::vector<RunFile> const& files);

} // namespace Wendale::HostProgram
