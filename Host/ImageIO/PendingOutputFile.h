#pragma once

#include <string>

#include "OutputPlace.h"

namespace Wendale::ImageIO
{

	// An output that is committed only on success. The constructor makes a new, empty
	// temporary file (mode 0666 less the umask, as the kernel applies it) beside the final
	// file, in the folder its OutputPlace holds open (so that the rename is atomic and no
	// later step can be turned to another folder), under a short hidden name of its own so
	// that any legal output name works; the caller writes it through Descriptor(), and
	// Commit() renames it over the final file. A final path that is a symbolic link is kept:
	// the final file is the one it names (OutputPlace::FileWritten), as writing to the link
	// would make it. If Commit() is never reached (an error, a cancelled run), the destructor
	// removes the temporary file and the final file is never touched.
	//
	// A program that ends on a signal gets the same guarantee by calling
	// RemoveAllTemporaryFiles() from its handler: every live temporary file is listed in a
	// process-wide table the handler may read.
	class PendingOutputFile
	{
	public:
		// ImageFileError, with nothing made, when the place cannot be had (OutputPlace), when
		// the folder is not writable and when the final file or its folder bears a flag under
		// which the file could never be put in place (CheckFlags).
		explicit PendingOutputFile(std::string const& finalPath);
		explicit PendingOutputFile(OutputPlace place);
		~PendingOutputFile();
		PendingOutputFile(PendingOutputFile const&) = delete;
		PendingOutputFile& operator=(PendingOutputFile const&) = delete;

		// The temporary file, open to read and write: the writers write through it (a
		// descriptor of their own of it), never by its name.
		int Descriptor() const { return _fd; }
		// Its path, for messages.
		std::string const& TemporaryPath() const { return _temporaryPath; }

		// Renames the file into place, in the folder held, over what lies at the final file's
		// name now. Refused, with the final file left as it was and a line that says nothing
		// was written, when the output's path does not lead where it led (a link put at, taken
		// from or changed at it: OutputPlace::RefuseChanged), when another user's file was put
		// there in a sticky folder that anyone may write (OutputPlace::RefuseUntrusted) and
		// when the temporary file's name no longer names the file written. A new file keeps
		// the permissions it was created with; one that replaces a file first gets what that
		// file has (see CheckReplacement), set through its descriptor, so that its owner's
		// photograph stays theirs. ImageFileError when that or the rename fails, or when the
		// final name names something other than a regular file (never renamed over).
		void Commit();
		// Removes the temporary file now (the destructor does it otherwise).
		void Discard();

		// Refuses, with ImageFileError naming `finalPath`, the replacement of an existing
		// regular file there whose attributes Commit() could not keep. Commit() gives the new
		// file the old one's owner and group, then its extended attributes (every one the
		// process may read: user.*, and for root trusted.*, security.* and the access ACL, but
		// for the integrity hashes security.ima and security.evm, which describe the old
		// contents), then its mode (a change of owner clears set-id bits and file
		// capabilities, so it comes first). Only root may give a file another owner, so another
		// user's file is refused (and one the process may not write, as cp refuses it), and so
		// is a group the process is not in, or an attribute it cannot read or set. It is tried
		// on an empty temporary file beside the final file, removed at once: the answer is
		// the one Commit() would meet. Nothing when there is no regular file to replace.
		static void CheckReplacement(std::string const& finalPath);

		// Refuses, with ImageFileError naming `finalPath`, a final file that could never be
		// replaced, and a folder where no file could be put in place, before anything is made
		// there: either bearing the append-only or the immutable flag (which only root may
		// lift, with chattr). A file system that keeps no such flags has none.
		static void CheckFlags(std::string const& finalPath);

		// Unlinks every temporary file not yet committed or discarded. Async-signal-safe: for
		// a handler that is about to end the process.
		static void RemoveAllTemporaryFiles() noexcept;

	private:
		// Whether the temporary name still names the file written.
		bool StillNamesTheFile() const;

		OutputPlace _place;
		std::string _temporaryName; // in the folder held
		std::string _temporaryPath; // for messages
		int _fd = -1;
		int _slot = -1; // the entry in the table of live temporary files
		bool _open = false;
	};

} // namespace Wendale::ImageIO
