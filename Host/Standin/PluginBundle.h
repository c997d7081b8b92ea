// A filter bundle as the host sees it: its entry point and its property resource.
// A bundle folder Name.plugin holds the shared library Contents/Linux/Name and the
// resources in Contents/Resources, among them PluginProperties.xml.
#pragma once

#include "PluginAPI.h"
#include "PluginProperties.h"

#include <memory>
#include <string>

namespace Wendale::HostStandin
{

	class PluginBundle
	{
	public:
		// Reads the property resource and loads the shared library with dlopen; throws
		// std::runtime_error naming the file and the reason when either fails or the
		// library does not export the entry point the resource names.
		static std::shared_ptr<PluginBundle> Load(std::string const& bundlePath);
		// A plug-in linked into the host (tests): no library, properties given.
		static std::shared_ptr<PluginBundle> FromEntryPoint(WPEntryPoint entryPoint, PluginProperties properties = {});

		// The library stays loaded while the bundle object lives.
		~PluginBundle();
		PluginBundle(PluginBundle const&) = delete;
		PluginBundle& operator=(PluginBundle const&) = delete;

		WPEntryPoint EntryPoint() const { return _entryPoint; }
		PluginProperties const& Properties() const { return _properties; }
		std::string ResourcesPath() const;
		std::string LibraryPath() const;

		// "Name" of ".../Name.plugin" (a trailing separator is allowed).
		static std::string BundleName(std::string const& bundlePath);

	private:
		PluginBundle() = default;

		std::string _bundlePath;
		void* _library = nullptr;
		WPEntryPoint _entryPoint = nullptr;
		PluginProperties _properties;
	};

} // namespace Wendale::HostStandin
