#pragma once

#include <string>

namespace Wendale::ImageIO
{

	// An output that is committed only on success. The constructor makes a new, empty
	// temporary file (mode 0666 less the umask, as the kernel applies it) beside the final
	// file (same folder, so the rename is atomic), under a short hidden name of its own so
	// that any legal output name works; the caller writes it through TemporaryPath(), and
	// Commit() renames it over the final file. A final path that is a symbolic link is kept:
	// the final file is the one it names (FileThrough), as writing to the link would make
	// it. If Commit() is never reached (an error, a cancelled run), the destructor removes
	// the temporary file and the final file is never touched.
	//
	// A program that ends on a signal gets the same guarantee by calling
	// RemoveAllTemporaryFiles() from its handler: every live temporary file is listed in a
	// process-wide table the handler may read.
	class PendingOutputFile
	{
	public:
		explicit PendingOutputFile(std::string const& finalPath); // ImageFileError when the folder is not writable
		~PendingOutputFile();
		PendingOutputFile(PendingOutputFile const&) = delete;
		PendingOutputFile& operator=(PendingOutputFile const&) = delete;

		std::string const& TemporaryPath() const { return _temporaryPath; }

		// Gives the file the permissions a newly created file gets (or those of the file it
		// replaces) and renames it into place; ImageFileError when that fails, or when the
		// final path names something other than a regular file (never renamed over).
		void Commit();
		// Removes the temporary file now (the destructor does it otherwise).
		void Discard();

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
