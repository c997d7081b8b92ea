/*
 * Reads an action file into a descriptor for one filter, checking it as it goes.
 * ReadSmallRegularFile takes the whole file, refusing anything that is not a regular file or is
 * too large. ReadActionFile then splits it line by line with NextLine and passes each line to
 * Descriptor::ParseLine. It checks each key against the filter's parameters before the value is
 * stored. The first fault throws a ProgramError naming the file, and the line where there is one.
 * A key of another installed filter gets a message from ForeignKeyMessage.
 */
#include "ActionFile.h"

#include "PluginCatalogue.h"
#include "ProgramError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::PluginProperties;
		using Wendale::HostStandin::ScriptingParameter;

		[[noreturn]] void Refuse(std::string const& path, std::string const& why)
		{
			throw ProgramError(path + ": " + why);
		}

		// Closes the descriptor on every exit, including the throws from Refuse. A negative
		// descriptor from a failed open is never closed.
		class FileDescriptor
		{
		public:
			explicit FileDescriptor(int fd) : _fd(fd) {}
			~FileDescriptor()
			{
				if (_fd >= 0)
					::close(_fd);
			}
			FileDescriptor(FileDescriptor const&) = delete;
			FileDescriptor& operator=(FileDescriptor const&) = delete;
			int Get() const { return _fd; }

		private:
			int _fd;
		};

		// The whole file, when it is a regular file of an action file's size.
		std::string ReadSmallRegularFile(std::string const& path)
		{
			// Not blocking: opening a pipe would wait for a writer.
			FileDescriptor const file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
			if (file.Get() < 0)
				Refuse(path, std::string("cannot read the action file: ") + std::strerror(errno));
			struct stat status
			{
			};
			if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
				Refuse(path, "not an action file: not a regular file");
			// The size from fstat is checked first, so an oversized file is refused without
			// reading it.
			if (static_cast<std::size_t>(status.st_size) > kLargestActionFile)
				Refuse(path, "not an action file: " + std::to_string(status.st_size) +
								 " bytes (an action file holds at most " + std::to_string(kLargestActionFile) + ")");
			// One byte beyond the limit lets the read loop notice a file that grew after fstat. A
			// file of exactly 1 << 20 bytes fills all but the last byte and passes.
			std::string text(kLargestActionFile + 1, '\0');
			std::size_t got = 0;
			// Reads until end of file (a zero return) or until the buffer is full, retrying reads
			// that a signal interrupted.
			while (got < text.size())
			{
				ssize_t const n = ::read(file.Get(), text.data() + got, text.size() - got);
				if (n < 0 && errno == EINTR)
					continue;
				if (n < 0)
					Refuse(path, std::string("cannot read the action file: ") + std::strerror(errno));
				if (n == 0)
					break;
				got += static_cast<std::size_t>(n);
			}
			if (got > kLargestActionFile) // grew while it was read
				Refuse(path, "not an action file: more than " + std::to_string(kLargestActionFile) + " bytes");
			text.resize(got);
			return text;
		}

		// The next line of the text from `start`, without its line end (LF or CRLF).
		std::string NextLine(std::string const& text, std::size_t& start)
		{
			std::size_t end = text.find('\n', start);
			if (end == std::string::npos)
				end = text.size();
			std::string line = text.substr(start, end - start);
			// Past a last line with no line end, start becomes text.size() + 1, which ends the
			// caller's loop. For "a\r\nb" the calls give "a" (start 3), then "b" (start 5).
			start = end + 1;
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			return line;
		}

		// Why a key this filter does not have is refused: the filter the action belongs to
		// when one installed filter alone has the key.
		std::string ForeignKeyMessage(PluginProperties const& properties, std::string const& key,
									  std::vector<PluginProperties const*> const& installed)
		{
			PluginProperties const* owner = nullptr;
			for (PluginProperties const* other : installed)
			{
				// Filters with the same product name as the one running are not counted as owners.
				if (other->productName == properties.productName || !other->FindParameter(key))
					continue;
				// When a second installed filter also has the key, the owner is ambiguous, so the
				// plain message is given.
				if (owner)
					return UnknownKeyMessage(properties, key);
				owner = other;
			}
			if (!owner)
				return UnknownKeyMessage(properties, key);
			return "\"" + properties.productName + "\" has no parameter \"" + key +
				   "\": this action was recorded by \"" + owner->productName +
				   "\"; replay it with that filter (filterhost run " + FilterCommandName(owner->productName) + " ...)";
		}

	} // namespace

	std::string UnknownKeyMessage(PluginProperties const& properties, std::string const& key)
	{
		std::string keys;
		// Lists the keys in parameter order, joined with ", ".
		for (ScriptingParameter const& parameter : properties.parameters)
			keys += (keys.empty() ? "" : ", ") + parameter.key;
		return "\"" + properties.productName + "\" has no parameter \"" + key + "\" (" +
			   (keys.empty() ? "it takes none" : "its keys: " + keys) + ")";
	}

	Descriptor ReadActionFile(PluginProperties const& properties, std::string const& path,
							  std::vector<PluginProperties const*> const& installed)
	{
		std::string const text = ReadSmallRegularFile(path);
		// Skips a UTF-8 byte-order mark before comparing the header line.
		std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
		if (NextLine(text, start) != Descriptor::TextHeader())
			Refuse(path,
				   std::string("not an action file: the first line must be \"") + Descriptor::TextHeader() + "\"");
		Descriptor action;
		std::map<WPDescriptorKey, std::size_t> lineOfKey;
		for (std::size_t number = 2; start < text.size(); ++number)
		{
			std::string const line = NextLine(text, start);
			if (line.empty())
				continue;
			std::string const where = path + ": line " + std::to_string(number) + ": ";
			if (line.find('\0') != std::string::npos)
				throw ProgramError(where + "not an action file: the line holds a NUL byte");
			Descriptor::Item item;
			try
			{
				item = Descriptor::ParseLine(line);
			}
			catch (std::invalid_argument const& error)
			{
				throw ProgramError(where + "not an action file: " + error.what());
			}
			std::string const key = Wendale::HostStandin::KeyText(item.key);
			ScriptingParameter const* parameter = properties.FindParameter(key);
			// A foreign key is thrown with kExitUsage (exit status 2), unlike the other faults
			// here.
			if (!parameter) // most likely an action file of another filter: given the wrong file
				throw ProgramError(where + ForeignKeyMessage(properties, key, installed), kExitUsage);
			// The map keeps the first line of each key, so a repeat names where it was first
			// given.
			if (auto const [first, isNew] = lineOfKey.emplace(item.key, number); !isNew)
				throw ProgramError(where + key + " is given twice (first on line " + std::to_string(first->second) +
								   ")");
			if (Descriptor::TypeOf(item.value) != parameter->type)
				throw ProgramError(where + key + " is of type " + Descriptor::TypeName(Descriptor::TypeOf(item.value)) +
								   ", \"" + properties.productName + "\" takes " +
								   Descriptor::TypeName(parameter->type) + " values");
			// Checked after the type, so only a value already known to be a string is measured
			// against the 255-byte limit.
			if (auto const* string = std::get_if<std::string>(&item.value);
				string && string->size() > kLongestStringValue)
				throw ProgramError(where + "a string value holds at most " + std::to_string(kLongestStringValue) +
								   " bytes");
			action.Set(item.key, std::move(item.value));
		}
		return action;
	}

} // namespace Wendale::HostProgram
