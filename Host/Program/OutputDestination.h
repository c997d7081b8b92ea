// Where an output of a run (the image, the action file) goes, held from before the run and
// committed only when the run has succeeded:
//  - a new file or an existing regular file is written through a pending temporary file
//    beside it, made before the run in its folder, which is held open from then on, and
//    renamed over it there at the very end; a symbolic link is kept, and the file it names
//    (or would make, for a link that names none yet) written so, but for another user's
//    link in a sticky folder anyone may write, which is refused, and a link put at, taken
//    from or changed at the output during the run, refused at the end with nothing written;
//  - a stream (standard output "-", a named pipe, a character device such as /dev/null;
//    a symbolic link is followed to what it names) is never renamed over: the output is
//    made in an unnamed temporary file and copied out once complete, a named pipe
//    waiting for its reader, opened in the folder held;
//  - anything else (a folder, a block device, a socket) is refused before the run begins,
//    and so is another user's file or named pipe in a sticky folder that anyone may write
//    (but the folder owner's), which the kernel's protection of such folders keeps from
//    being opened to write.
#pragma once

#include "OutputPlace.h"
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
		// OutputPlace::FileWritten), for a folder that does not exist or may not be written
		// (or searched, which making a file in it takes, or reached: the line names the folder
		// on the way to it that may not be searched, walked as the system walks it, from the
		// current folder for a relative path and through the symbolic links met, and the first
		// such link), for a file or folder that is
		// append-only or immutable (CheckFlags), for another user's file or named pipe in a
		// sticky folder anyone may write but the folder owner's (OutputPlace::RefuseUntrusted),
		// for an existing file the user may not write (write-protected; root may, as with cp),
		// and for one whose owner, group or extended attributes the replacement could not keep
		// (another user's file but for root: see PendingOutputFile::CheckReplacement), which
		// is then left as it is. Then holds the output's place: the pending file made, or for
		// a stream its unnamed file.
		explicit OutputDestination(std::string const& path);
		OutputDestination(OutputDestination const&) = delete;
		OutputDestination& operator=(OutputDestination const&) = delete;

		// Refuses (usage) a path that names a folder.
		static void RefuseFolder(std::string const& path);
		// "standard output" for "-", else the path.
		static std::string NameOf(std::string const& path);

		// The file to write the output into, open to read and write, and its path for
		// messages.
		int WriteDescriptor() const;
		std::string WritePath() const;
		// Puts the output in place. A stream is copied out through `wait`, which with fd -1
		// is asked to pause a moment while a named pipe has no reader (StreamStopped when
		// it says stop); ImageFileError when the output cannot be put in place (for a named
		// stream, also when its path was changed during the run or something else, or another
		// user's named pipe in a sticky folder, was put in its place).
		void Commit(StreamWait const& wait);

	private:
		static void Check(std::string const& path);

		std::string _path;
		std::unique_ptr<Wendale::ImageIO::PendingOutputFile> _pending;
		std::unique_ptr<Wendale::ImageIO::OutputPlace> _streamPlace; // a named stream's
		std::unique_ptr<UnnamedFile> _stream;
	};

} // namespace Wendale::HostProgram
