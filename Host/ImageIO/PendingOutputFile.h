#pragma once

#include <string>

namespace Wendale::ImageIO
{

	// An output that is committed only on success. The constructor makes a new, empty
	// temporary file (mode 0666 less the umask, as the kernel applies it) beside the final
	// file (same folder, so the rename is atomic), under a short hidden name of its own so
	// that any legal output name works; the caller writes it through TemporaryPath(), and
	// Commit() renames it over the final file. A final path that is a symbolic link is kept:
	// the final file is the one it names (FileWritten), as writing to the link would make
	// it. If Commit() is never reached (an error, a cancelled run), the destructor removes
	// the temporary file and the final file is never touched.
	//
	// A program that ends on a signal gets the same guarantee by calling
	// RemoveAllTemporaryFiles() from its handler: every live temporary file is listed in a
	// process-wide table the handler may read.
	class PendingOutputFile
	{
	public:
		// ImageFileError, with nothing made, when the folder is not writable, when the final
		// path is a link that is not followed (FileWritten) and when the final file or its
		// folder bears a flag under which the file could never be put in place (CheckFlags).
		explicit PendingOutputFile(std::string const& finalPath);
		~PendingOutputFile();
		PendingOutputFile(PendingOutputFile const&) = delete;
		PendingOutputFile& operator=(PendingOutputFile const&) = delete;

		std::string const& TemporaryPath() const { return _temporaryPath; }

		// Renames the file into place, over the file the final path leads to now (FileWritten:
		// a link put there during the run is followed, or refused, as one there before). A
		// new file keeps the permissions it was created with; one that replaces a file first
		// gets what that file has (see CheckReplacement), so that its owner's photograph
		// stays theirs. ImageFileError when that or the rename fails, or when the final path
		// names something other than a regular file (never renamed over); the final file is
		// then left as it was.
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

		// The file a final path leads to, which Commit() makes or replaces: the one its
		// symbolic links name (FileThrough). ImageFileError naming `finalPath` for a link
		// that is not followed (another user's link in a sticky folder that anyone may write,
		// see FollowedLink), which could lead the process to any file.
		static std::string FileWritten(std::string const& finalPath);

		// Refuses, with ImageFileError naming `finalPath`, a final file that could never be
		// replaced, and a folder where no file could be put in place, before anything is made
		// there: either bearing the append-only or the immutable flag (which only root may
		// lift, with chattr). A file system that keeps no such flags has none.
		static void CheckFlags(std::string const& finalPath);

		// Unlinks every temporary file not yet committed or discarded. Async-signal-safe: for
		// a handler that is about to end the process.
		static void RemoveAllTemporaryFiles() noexcept;

	private:
		std::string _path; // as given, for messages
		std::string _finalPath; // the file renamed over
		std::string _temporaryPath;
		int _slot = -1; // the entry in the table of live temporary files
		bool _open = false;
	};

} // namespace Wendale::ImageIO
