// Reading an action file made by --record for --replay: the descriptor's text form (see
// HostDescriptor.h), checked against the filter as it is read, so that a hostile file costs
// no more than its size:
//  - only a regular file is read (not a device or a pipe), of at most kLargestActionFile
//    bytes: action files hold a few lines;
//  - a UTF-8 byte-order mark and CRLF line ends (a file passed through an editor) are
//    accepted;
//  - every key must be one of the filter's, of the filter's type, given once, and a
//    string holds at most 255 bytes as on the command line; numbers are plain decimal
//    ones, and a line holding a NUL byte is refused; the first line at fault ends the
//    reading.
#pragma once

#include "HostDescriptor.h"
#include "PluginProperties.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	constexpr std::size_t kLargestActionFile = 1 << 20;
	constexpr std::size_t kLongestStringValue = 255; // the bytes a descriptor string holds

	// "\"<product>\" has no parameter \"<key>\" (its keys: ...)", for messages.
	std::string UnknownKeyMessage(Wendale::HostStandin::PluginProperties const& properties, std::string const& key);

	// ProgramError naming the file (and the line at fault); a key the filter does not have
	// (an action file of another filter) is a usage error, as any argument that names the
	// wrong file. Such a key that exactly one of the `installed` filters has names that
	// filter as the one the action belongs to.
	Wendale::HostStandin::Descriptor
	ReadActionFile(Wendale::HostStandin::PluginProperties const& properties, std::string const& path,
				   std::vector<Wendale::HostStandin::PluginProperties const*> const& installed = {});

} // namespace Wendale::HostProgram
