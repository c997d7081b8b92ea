#include "DistinctFiles.h"

#include "PathParts.h"
#include "ProgramError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <tuple>

namespace Wendale::HostProgram
{

	namespace
	{

		struct Identity
		{
			dev_t device;
			ino_t inode;
			std::string name; // empty for an existing file; the name in the folder otherwise

			bool operator==(Identity const& other) const
			{
				return std::tie(device, inode, name) == std::tie(other.device, other.inode, other.name);
			}
		};

		std::optional<Identity> IdentityOf(std::string const& path)
		{
			struct stat status
			{
			};
			if (::stat(path.c_str(), &status) == 0)
				return Identity{status.st_dev, status.st_ino, {}};
			// A link that names no file yet is the file it would make.
			std::string const file = FileThrough(path);
			std::string const folder = FolderOf(file);
			std::string const name = FileNameOf(file);
			if (name.empty() || ::stat(folder.c_str(), &status) != 0)
				return std::nullopt; // the run's own checks name what is wrong with it
			return Identity{status.st_dev, status.st_ino, name};
		}

		// What a run file is: the file a standard stream is open on, or the named one.
		std::optional<Identity> IdentityOf(RunFile const& file)
		{
			if (file.path != "-")
				return IdentityOf(file.path);
			struct stat status
			{
			};
			// A stream on a device (a terminal, /dev/null) is left to the checks of its role.
			if (file.stream < 0 || ::fstat(file.stream, &status) != 0 || S_ISCHR(status.st_mode))
				return std::nullopt;
			return Identity{status.st_dev, status.st_ino, {}};
		}

		std::string NameOf(RunFile const& file)
		{
			if (file.path != "-")
				return file.path;
			return file.stream == STDIN_FILENO ? "standard input" : "standard output";
		}

	} // namespace

	void RequireDistinctFiles(std::vector<RunFile> const& files)
	{
		std::vector<std::optional<Identity>> identities;
		for (RunFile const& file : files)
		{
			identities.push_back(IdentityOf(file));
			for (std::size_t i = 0; i + 1 < identities.size(); ++i)
			{
				if (identities.back() && identities[i] && *identities.back() == *identities[i])
					throw ProgramError(NameOf(file) + ": " + file.role + " is " + files[i].role +
										   " file; the input, the output, the --record file and the "
										   "--selection mask must be different files",
									   kExitUsage);
			}
		}
	}

} // namespace Wendale::HostProgram
