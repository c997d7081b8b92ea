#pragma once

#include <string>

#include <sys/stat.h>

namespace Wendale::ImageIO
{

	// Where an output file goes, resolved once, before the run: the file its path leads to
	// through symbolic links (FileWritten), that file's folder held open, and its name there.
	// What is done afterwards is done in that folder through its descriptor (openat,
	// renameat), so that another user who may write a folder on the way cannot turn a later
	// step to another folder by renaming or linking between two calls; RefuseChanged says
	// when the path no longer leads where it led.
	class OutputPlace
	{
	public:
		// ImageFileError naming `path` for a link that is not followed (FileWritten), for a
		// chain of links that loops or is longer than the kernel follows, for a path that
		// names no file, and when the folder cannot be opened.
		explicit OutputPlace(std::string path);
		~OutputPlace();
		OutputPlace(OutputPlace&& other) noexcept;
		OutputPlace& operator=(OutputPlace&&) = delete;
		OutputPlace(OutputPlace const&) = delete;
		OutputPlace& operator=(OutputPlace const&) = delete;

		std::string const& Path() const { return _path; } // as given, for messages
		std::string const& File() const { return _file; } // the file it leads to (Path() but through a link)
		int Folder() const { return _folder; }
		std::string const& Name() const { return _name; }

		// The status of what lies at the name in the folder now, not followed; false when
		// nothing does (or it cannot be looked at).
		bool Entry(struct stat& status) const;

		// Refuses, with ImageFileError naming the path in a line that says nothing was
		// written, a path that does not lead where it led before the run: a symbolic link
		// put at the output, taken from it or changed (another file named, or one not
		// followed on the way).
		void RefuseChanged() const;

		// Refuses, with ImageFileError naming the path, an entry of the folder (of status
		// `entry`: a regular file or a named pipe at the name) that the kernel's protection of
		// shared folders would not let the process open to write there (TrustedInItsFolder):
		// another user's, in a sticky folder that anyone may write, which may take what the
		// process writes. `afterwards` ends the line ("" before the run).
		void RefuseUntrusted(struct stat const& entry, std::string const& afterwards) const;

		// The file a path leads to, which an output there makes or replaces: the one its
		// symbolic links name (FileThrough). ImageFileError naming `path` for a link that is
		// not followed (another user's link in a sticky folder that anyone may write, see
		// FollowedLink), which could lead the process to any file.
		static std::string FileWritten(std::string const& path);

		// How the file a path leads to is spoken of in a line about the output `path`: "the
		// file" itself, or for a path through a link the file it links to.
		static std::string FileSaid(std::string const& path, std::string const& file);

	private:
		std::string _path;
		std::string _file;
		std::string _name;
		int _folder = -1;
		bool _throughLink = false; // the path itself was a symbolic link before the run
	};

} // namespace Wendale::ImageIO
