// Where an output of a run (the image, the action file) goes, committed only when the run
// has succeeded:
//  - a new file or an existing regular file is written through a pending temporary file
//    beside it, renamed over it at the very end; a symbolic link is kept, and the file it
//    names (or would make, for a link that names none yet) written so, but for another
//    user's link in a sticky folder anyone may write, which is refused;
//  - a stream (standard output "-", a named pipe, a character device such as /dev/null;
//    a symbolic link is followed to what it names) is never renamed over: the output is
//    made in an unnamed temporary file and copied out once complete, a named pipe
//    waiting for its reader;
//  - anything else (a folder, a block device, a socket) is refused before the run begins.
#pragma once

#include "PendingOutputFile.h"
#include "StreamCopy.h"
#include "UnnamedFile.h"

#include <memory>
#include <string>

namespace Wendale::HostProgram
{

	class OutputDestination
	{
	public:
		// Refuses, before any work is done, an output that cannot be made: ProgramError
		// naming the path (kExitUsage for what is not a file), for a link that is not
		// followed (another user's in a sticky folder anyone may write: see
		// PendingOutputFile::FileWritten), for a folder that does not exist or may not be
		// written, for a file or folder that is append-only or immutable (CheckFlags), for an
		// existing file the user may not write (write-protected; root may, as with cp), and
		// for one whose owner, group or extended attributes the replacement could not keep
		// (another user's file but for root: see PendingOutputFile::CheckReplacement), which
		// is then left as it is.
		static void Check(std::string const& path);
		// Refuses (usage) a path that names a folder.
		static void RefuseFolder(std::string const& path);
		// "standard output" for "-", else the path.
		static std::string NameOf(std::string const& path);

		// ImageFileError when the temporary file cannot be made.
		explicit OutputDestination(std::string const& path);
		OutputDestination(OutputDestination const&) = delete;
		OutputDestination& operator=(OutputDestination const&) = delete;

		// The file to write the output into.
		std::string WritePath() const;
		// Puts the output in place. A stream is copied out through `wait`, which with fd -1
		// is asked to pause a moment while a named pipe has no reader (StreamStopped when
		// it says stop); ImageFileError when the output cannot be put in place.
		void Commit(StreamWait const& wait);

	private:
		std::string _path;
		std::unique_ptr<Wendale::ImageIO::PendingOutputFile> _pending;
		std::unique_ptr<UnnamedFile> _stream;
	};

} // namespace Wendale::HostProgram
