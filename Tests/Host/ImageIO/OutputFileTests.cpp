#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "PathParts.h"
#include "PendingOutputFile.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	std::vector<std::uint8_t> const kOldContent = {'o', 'l', 'd'};

	TEST(WriteImageFile, ReplacesAnExistingFileAndLeavesNothingElse)
	{
		TemporaryFolder folder;
		WriteBytes(folder.Path("out.png"), kOldContent);
		::chmod(folder.Path("out.png").c_str(), 0640);
		HostImage const image = PatternImage(9, 9, 2, 16);
		WriteImageFile(image, folder.Path("out.png"));
		EXPECT_TRUE(SamePixels(image, ReadImageFile(folder.Path("out.png"))));
		EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.png"});
		struct stat status
		{
		};
		::stat(folder.Path("out.png").c_str(), &status);
		EXPECT_EQ(status.st_mode & 0777, 0640u); // the replaced file's permissions are kept
	}

	// The value of a file's extended attribute, or "(none)".
	std::string Attribute(std::string const& path, char const* name)
	{
		char value[256];
		ssize_t const size = ::getxattr(path.c_str(), name, value, sizeof value);
		return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
	}

	// A replaced file keeps its extended attributes (a file manager's tags and rating, an
	// access ACL) and its mode and, replaced by root, its owner and group, given before the
	// set-id bits, which a change of owner clears, and root's own attributes.
	TEST(WriteImageFile, AReplacedFileKeepsItsOwnerGroupModeAndExtendedAttributes)
	{
		TemporaryFolder folder;
		std::string const path = folder.Path("out.png");
		WriteBytes(path, kOldContent);
		bool const root = ::geteuid() == 0;
		std::string const tags = "harbour,dusk";
		bool const attributes = ::setxattr(path.c_str(), "user.xdg.tags", tags.data(), tags.size(), 0) == 0;
		if (attributes)
		{
			ASSERT_EQ(0, ::setxattr(path.c_str(), "user.baloo.rating", "8", 1, 0));
		}
		if (root)
		{
			ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
			ASSERT_EQ(0, ::setxattr(path.c_str(), "trusted.wendale", "kept", 4, 0));
		}
		// An access ACL that lets user 65534 read: its owner, that user, its group, the mask, others.
		std::vector<std::uint8_t> const acl = {2,    0,    0,    0,    0x01, 0,    6,    0,    0xff, 0xff, 0xff,
											   0xff, 0x02, 0,    4,    0,    0xfe, 0xff, 0,    0,    0x04, 0,
											   4,    0,    0xff, 0xff, 0xff, 0xff, 0x10, 0,    4,    0,    0xff,
											   0xff, 0xff, 0xff, 0x20, 0,    0,    0,    0xff, 0xff, 0xff, 0xff};
		bool const hasAcl = ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
		ASSERT_EQ(0, ::chmod(path.c_str(), root ? 02640 : 0640));
		std::string const aclBefore = hasAcl ? Attribute(path, "system.posix_acl_access") : "";
		struct stat before
		{
		}, after{};
		ASSERT_EQ(0, ::stat(path.c_str(), &before));

		HostImage const image = PatternImage(5, 5, 3, 8);
		WriteImageFile(image, path);
		EXPECT_TRUE(SamePixels(image, ReadImageFile(path)));
		ASSERT_EQ(0, ::stat(path.c_str(), &after));
		EXPECT_EQ(before.st_uid, after.st_uid);
		EXPECT_EQ(before.st_gid, after.st_gid);
		EXPECT_EQ(before.st_mode & 07777, after.st_mode & 07777) << std::oct << after.st_mode;
		if (attributes)
		{
			EXPECT_EQ(tags, Attribute(path, "user.xdg.tags"));
			EXPECT_EQ("8", Attribute(path, "user.baloo.rating"));
		}
		if (root)
		{
			EXPECT_EQ("kept", Attribute(path, "trusted.wendale"));
		}
		if (hasAcl)
		{
			EXPECT_EQ(aclBefore, Attribute(path, "system.posix_acl_access"));
		}
		EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.png"});
	}

	TEST(WriteImageFile, NewFilesGetTheUsualPermissions)
	{
		TemporaryFolder folder;
		std::pair<mode_t, mode_t> const cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
		for (auto const& [umask, expected] : cases)
		{
			std::string const path = folder.Path("new-" + std::to_string(umask) + ".tif");
			mode_t const previous = ::umask(umask);
			WriteImageFile(PatternImage(4, 4, 1, 8), path);
			::umask(previous);
			struct stat status
			{
			};
			::stat(path.c_str(), &status);
			EXPECT_EQ(status.st_mode & 0777, expected) << std::oct << umask;
		}
	}

	// Errors before, during and after encoding: the existing output stays as it was and no
	// temporary file is left.
	TEST(WriteImageFile, FailureLeavesAnExistingFileIntactAndNoPartialOutput)
	{
		TemporaryFolder folder;
		for (char const* name : {"out.tif", "out.png", "out.jpg"})
		{
			SCOPED_TRACE(name);
			WriteBytes(folder.Path(name), kOldContent);
			EXPECT_THROW(WriteImageFile(HostImage(), folder.Path(name)), ImageFileError);
			EXPECT_EQ(ReadBytes(folder.Path(name)), kOldContent);
		}
		EXPECT_THROW(WriteImageFile(PatternImage(4, 4, 3, 8), folder.Path("missing-folder/out.png")), ImageFileError);
		EXPECT_THROW(WriteImageFile(PatternImage(4, 4, 3, 8), folder.Path("out.gif")), ImageFileError);
		EXPECT_EQ(folder.Names(), (std::vector<std::string>{"out.jpg", "out.png", "out.tif"}));
	}

	// A full disk, imitated by a file-size limit: every writer notices the failed write in
	// the middle of the pixel data.
	TEST(WriteImageFile, DiskFullMidWayIsAnErrorAndKeepsTheOldFile)
	{
		TemporaryFolder folder;
		HostImage const image = PatternImage(300, 300, 4, 16); // incompressible, several hundred kB in any format
		struct rlimit saved
		{
		};
		::getrlimit(RLIMIT_FSIZE, &saved);
		auto const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
		for (char const* name : {"out.tif", "out.png", "out.jpg"})
		{
			SCOPED_TRACE(name);
			WriteBytes(folder.Path(name), kOldContent);
			struct rlimit limited = saved;
			limited.rlim_cur = 20000;
			ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
			try
			{
				WriteImageFile(image, folder.Path(name));
				ADD_FAILURE() << "write succeeded";
			}
			catch (ImageFileError const& error)
			{
				EXPECT_EQ(error.Path(), folder.Path(name));
				EXPECT_EQ(error.Problem(), "write failed: File too large"); // the system's reason, not the library's
			}
			::setrlimit(RLIMIT_FSIZE, &saved);
			EXPECT_EQ(ReadBytes(folder.Path(name)), kOldContent);
		}
		std::signal(SIGXFSZ, previousHandler);
		EXPECT_EQ(folder.Names(), (std::vector<std::string>{"out.jpg", "out.png", "out.tif"}));
	}

	// A full disk is said as such whatever library writes the format, and whether it is
	// found at the first write (the header) or at the last (a flush at the end).
	TEST(WriteImageFile, AFullDiskIsSaidAsSuchInEveryFormat)
	{
		if (::access("/dev/full", W_OK) != 0)
			GTEST_SKIP() << "no /dev/full here";
		for (ImageFileFormat format : {ImageFileFormat::Tiff, ImageFileFormat::Png, ImageFileFormat::Jpeg})
		{
			SCOPED_TRACE(static_cast<int>(format));
			try
			{
				WriteImageFileAs(PatternImage(4, 4, 3, 8), format, "/dev/full");
				ADD_FAILURE() << "write succeeded";
			}
			catch (ImageFileError const& error)
			{
				EXPECT_EQ(error.Problem(), "write failed: no space left on the device");
			}
		}
	}

	TEST(PendingOutputFile, CommitsOnlyWhenAsked)
	{
		TemporaryFolder folder;
		WriteBytes(folder.Path("result.png"), kOldContent);
		{
			PendingOutputFile pending(folder.Path("result.png"));
			EXPECT_EQ(pending.TemporaryPath().rfind(folder.Path("."), 0), 0u); // hidden, beside the output
			WriteBytes(pending.TemporaryPath(), {'n', 'e', 'w'});
			// the run fails or is cancelled here: no Commit
		}
		EXPECT_EQ(ReadBytes(folder.Path("result.png")), kOldContent);
		EXPECT_EQ(folder.Names(), std::vector<std::string>{"result.png"});

		PendingOutputFile pending(folder.Path("result.png"));
		WriteImageFileAs(PatternImage(3, 3, 1, 8), ImageFileFormat::Png, pending.TemporaryPath());
		pending.Commit();
		EXPECT_EQ(ReadImageFile(folder.Path("result.png")).Width(), 3);
		EXPECT_EQ(folder.Names(), std::vector<std::string>{"result.png"});
		EXPECT_THROW(pending.Commit(), ImageFileError);
	}

	TEST(PendingOutputFile, NeverRenamesOverWhatIsNotARegularFile)
	{
		// A named pipe (or a device) put at the output's path after the run began.
		TemporaryFolder folder;
		PendingOutputFile pending(folder.Path("out.png"));
		WriteBytes(pending.TemporaryPath(), {'n', 'e', 'w'});
		ASSERT_EQ(::mkfifo(folder.Path("out.png").c_str(), 0600), 0);
		EXPECT_THROW(pending.Commit(), ImageFileError);
		struct stat status
		{
		};
		ASSERT_EQ(::stat(folder.Path("out.png").c_str(), &status), 0);
		EXPECT_TRUE(S_ISFIFO(status.st_mode));
		EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.png"});
	}

	TEST(PendingOutputFile, AnyLegalNameWorksAndASignalHandlerCanRemoveWhatIsPending)
	{
		TemporaryFolder folder;
		std::string const longest(255, 'x');
		{
			PendingOutputFile pending(folder.Path(longest));
			WriteBytes(pending.TemporaryPath(), {'n', 'e', 'w'});
			pending.Commit();
		}
		EXPECT_EQ(ReadBytes(folder.Path(longest)), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

		PendingOutputFile first(folder.Path("a.png"));
		PendingOutputFile second(folder.Path(longest));
		PendingOutputFile::RemoveAllTemporaryFiles();
		EXPECT_EQ(folder.Names(), std::vector<std::string>{longest});
		second.Discard(); // already gone: harmless
		second.Discard();
	}

	// Another user's symbolic link in a sticky folder that anyone may write, which could name
	// any file, is not followed: put in place of the output before the pending file is made,
	// it is refused with nothing made. Another user's file put at the output there while it
	// is written (after the program's checks), which the kernel's protection of such folders
	// would not let the process open to write, is not replaced with the output (which would
	// be theirs), nothing left beside it.
	TEST(PendingOutputFile, AnotherUsersLinkOrFileInASharedFolderIsRefused)
	{
		if (::geteuid() != 0)
			GTEST_SKIP() << "links and files of another user are made by root";
		TemporaryFolder folder;
		std::string const shared = folder.Path("shared"), hidden = folder.Path("private");
		ASSERT_EQ(0, ::mkdir(shared.c_str(), 0755));
		ASSERT_EQ(0, ::chmod(shared.c_str(), 01777));
		ASSERT_EQ(0, ::mkdir(hidden.c_str(), 0700));
		WriteBytes(hidden + "/existing.png", kOldContent);
		std::string const out = shared + "/out.png";
		ASSERT_EQ(0, ::symlink("../private/existing.png", out.c_str()));
		ASSERT_EQ(0, ::lchown(out.c_str(), 65534, 65534));
		try
		{
			PendingOutputFile const pending(out);
			ADD_FAILURE() << "made beside another user's link";
		}
		catch (ImageFileError const& error)
		{
			EXPECT_EQ(out + ": is a symbolic link that belongs to nobody, in a sticky folder that anyone may write, "
							"where only your own links and the folder owner's are followed",
					  error.what());
		}
		EXPECT_EQ((std::vector<std::string>{"out.png"}), FolderNames(shared));

		ASSERT_EQ(0, ::unlink(out.c_str()));
		PendingOutputFile pending(out);
		WriteBytes(out, kOldContent);
		ASSERT_EQ(0, ::chown(out.c_str(), 65534, 65534));
		try
		{
			pending.Commit();
			ADD_FAILURE() << "replaced another user's file";
		}
		catch (ImageFileError const& error)
		{
			EXPECT_EQ(out + ": the file belongs to nobody, in a sticky folder that anyone may write, where only your "
							"own files and the folder owner's are written; nothing was written",
					  error.what());
		}
		EXPECT_EQ((std::vector<std::string>{"out.png"}), FolderNames(shared));
		EXPECT_EQ(kOldContent, ReadBytes(out));
		EXPECT_EQ((std::vector<std::string>{"existing.png"}), FolderNames(hidden));
		EXPECT_EQ(kOldContent, ReadBytes(hidden + "/existing.png"));
	}

	// Whatever is turned at the output's name while it is written (a symbolic link put at it,
	// taken from it or changed, the file it names made a link, the temporary file's name given
	// another file or a link) is refused when the output is put in place, in a line that says
	// nothing was written: no file elsewhere is made or replaced, or given the output's
	// permissions, and what was put there is left as it is.
	TEST(PendingOutputFile, WhatIsTurnedWhileTheOutputIsWrittenIsRefusedWithNothingWritten)
	{
		struct Case
		{
			char const* name;
			std::function<void(std::string const& out)> before;
			std::function<void(std::string const& out, std::string const& temporary)> turn;
			std::string problem; // what follows the output's path
		};
		std::vector<std::uint8_t> const hers = {'h', 'e', 'r', 's'};
		auto const link = [](std::string const& target, std::string const& at) {
			::unlink(at.c_str());
			ASSERT_EQ(0, ::symlink(target.c_str(), at.c_str())) << at;
		};
		auto const putHers = [&hers](std::string const& at) {
			::unlink(at.c_str());
			WriteBytes(at, hers);
			ASSERT_EQ(0, ::chmod(at.c_str(), 0666));
		};
		std::string const made =
			": was made a symbolic link during the run, which is not followed; nothing was written";
		std::vector<Case> const cases = {
			{"a link put at a new output", nullptr,
			 [&](std::string const& out, std::string const&) { link("private/secret", out); }, made},
			{"a link put over the output", [&](std::string const& out) { WriteBytes(out, kOldContent); },
			 [&](std::string const& out, std::string const&) { link("private/secret", out); }, made},
			{"a link taken from the output", [&](std::string const& out) { link("mine.png", out); },
			 [&](std::string const& out, std::string const&) { putHers(out); },
			 ": was a symbolic link before the run and is none now; nothing was written"},
			{"a link changed", [&](std::string const& out) { link("mine.png", out); },
			 [&](std::string const& out, std::string const&) { link("private/secret", out); },
			 ": its symbolic link was changed during the run (it led to {folder}/mine.png); nothing was written"},
			{"the file a link names made a link", [&](std::string const& out) { link("mine.png", out); },
			 [&](std::string const& out, std::string const&) {
				 link("private/secret", Wendale::FolderOf(out) + "/mine.png");
			 },
			 ": its symbolic link was changed during the run (it led to {folder}/mine.png); nothing was written"},
			{"another file at the temporary name, a link at the output", nullptr,
			 [&](std::string const& out, std::string const& temporary) {
				 ASSERT_EQ(0, ::rename(temporary.c_str(), (Wendale::FolderOf(out) + "/moved").c_str()));
				 putHers(temporary);
				 link("private/secret", out);
			 },
			 made},
			{"a link at the temporary name, another file at the output", [&](std::string const& out) { putHers(out); },
			 [&](std::string const& out, std::string const& temporary) {
				 ASSERT_EQ(0, ::rename(temporary.c_str(), (Wendale::FolderOf(out) + "/moved").c_str()));
				 link("private/secret", temporary);
			 },
			 ": its temporary file {temporary} was removed or replaced during the run; nothing was written"},
		};
		auto const replaced = [](std::string text, std::string const& key, std::string const& value) {
			std::size_t const at = text.find(key);
			return at == std::string::npos ? text : text.replace(at, key.size(), value);
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			TemporaryFolder folder;
			ASSERT_EQ(0, ::mkdir(folder.Path("private").c_str(), 0700));
			std::string const secret = folder.Path("private/secret"), out = folder.Path("out.png");
			WriteBytes(secret, kOldContent);
			ASSERT_EQ(0, ::chmod(secret.c_str(), 0600));
			WriteBytes(folder.Path("mine.png"), kOldContent);
			if (c.before)
				c.before(out);
			PendingOutputFile pending(out);
			std::string const temporary = pending.TemporaryPath();
			WriteImageFileAs(PatternImage(3, 3, 1, 8), ImageFileFormat::Png, pending.TemporaryPath());
			c.turn(out, temporary);
			// What lies at the output once turned: a link's target, or a file's contents.
			auto const atTheOutput = [&out] {
				std::error_code error;
				if (std::filesystem::is_symlink(out))
					return std::filesystem::read_symlink(out, error).string();
				std::vector<std::uint8_t> const bytes = ReadBytes(out);
				return std::string(bytes.begin(), bytes.end());
			};
			std::string const turned = atTheOutput();
			try
			{
				pending.Commit();
				ADD_FAILURE() << "committed";
			}
			catch (ImageFileError const& error)
			{
				EXPECT_EQ(out + replaced(replaced(c.problem, "{folder}",
												  folder.Path("").substr(0, folder.Path("").size() - 1)),
										 "{temporary}", temporary),
						  error.what());
			}
			EXPECT_EQ(kOldContent, ReadBytes(secret));
			struct stat status
			{
			};
			ASSERT_EQ(0, ::stat(secret.c_str(), &status));
			EXPECT_EQ(0600u, status.st_mode & 07777);
			EXPECT_EQ((std::vector<std::string>{"secret"}), FolderNames(folder.Path("private")));
			EXPECT_EQ(kOldContent, ReadBytes(folder.Path("mine.png")));
			EXPECT_EQ(turned, atTheOutput());
		}
	}

	// In a folder that is append-only or immutable (chattr +a, +i) a pending file could be
	// made but never renamed into place nor removed: none is made.
	TEST(PendingOutputFile, NothingIsMadeInAnAppendOnlyOrImmutableFolder)
	{
		if (::geteuid() != 0)
			GTEST_SKIP() << "only root may set a folder's append-only or immutable flag";
		TemporaryFolder folder;
		for (int const flag : {FS_APPEND_FL, FS_IMMUTABLE_FL})
		{
			std::string const flagged = folder.Path(flag == FS_APPEND_FL ? "append-only" : "immutable");
			ASSERT_EQ(0, ::mkdir(flagged.c_str(), 0755));
			InodeFlagsSet flags;
			if (!flags.Set(flagged, flag))
				GTEST_SKIP() << "this file system or process may not set a folder's flags";
			EXPECT_THROW(PendingOutputFile(flagged + "/out.png"), ImageFileError) << flagged;
			EXPECT_TRUE(FolderNames(flagged).empty()) << flagged;
		}
	}

} // namespace
