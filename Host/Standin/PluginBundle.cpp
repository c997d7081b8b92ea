/*
 * Gives the host a filter's entry point and properties, either loaded from a Name.plugin folder or
 * linked into the host. Load checks the folder's name, parses the property resource, opens the
 * shared library and looks up the entry point the resource names. Each failure throws
 * std::runtime_error; if the library is already open by then, the bundle's destructor closes it as
 * the shared_ptr is released. Both paths derive from the stored bundle path and are empty for
 * linked bundles.
 */
#include "PluginBundle.h"

#include "PathParts.h"

#include <dlfcn.h>

#include <stdexcept>

namespace Wendale::HostStandin
{

	namespace
	{

		// A lone "/" is kept; "a/B.plugin//" becomes "a/B.plugin".
		std::string WithoutTrailingSeparators(std::string path)
		{
			while (path.size() > 1 && path.back() == '/')
				path.pop_back();
			return path;
		}

		char const* const propertiesFileName = "PluginProperties.xml";

	} // namespace

	// For example, "/x/Blur.plugin/" gives "Blur"; a name of just ".plugin" is rejected because it
	// must be longer than the suffix.
	std::string PluginBundle::BundleName(std::string const& bundlePath)
	{
		std::string const name = FileNameOf(WithoutTrailingSeparators(bundlePath));
		std::string const suffix = ".plugin";
		if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
			throw std::runtime_error("\"" + bundlePath + "\" is not a bundle (Name.plugin)");
		return name.substr(0, name.size() - suffix.size());
	}

	std::shared_ptr<PluginBundle> PluginBundle::Load(std::string const& path)
	{
		std::shared_ptr<PluginBundle> bundle(new PluginBundle);
		bundle->_bundlePath = WithoutTrailingSeparators(path);
		// The returned name is not used; the call is there for its throw.
		BundleName(bundle->_bundlePath); // checks the folder's name
		bundle->_properties = PluginProperties::LoadFromFile(bundle->ResourcesPath() + "/" + propertiesFileName);

		std::string const library = bundle->LibraryPath();
		// RTLD_NOW resolves every symbol now, so a missing symbol fails here rather than during a
		// call; RTLD_LOCAL keeps the library's symbols from resolving later loads.
		bundle->_library = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!bundle->_library)
		{
			char const* why = dlerror();
			throw std::runtime_error("cannot load \"" + library + "\": " + (why ? why : "unknown error"));
		}
		void* symbol = dlsym(bundle->_library, bundle->_properties.entryPoint.c_str());
		if (!symbol)
			throw std::runtime_error("\"" + library + "\" does not export \"" + bundle->_properties.entryPoint + "\"");
		bundle->_entryPoint = reinterpret_cast<WPEntryPoint>(symbol);
		return bundle;
	}

	std::shared_ptr<PluginBundle> PluginBundle::FromEntryPoint(WPEntryPoint entryPoint, PluginProperties properties)
	{
		if (!entryPoint)
			throw std::invalid_argument("a linked plug-in needs an entry point");
		std::shared_ptr<PluginBundle> bundle(new PluginBundle);
		bundle->_entryPoint = entryPoint;
		bundle->_properties = std::move(properties);
		return bundle;
	}

	PluginBundle::~PluginBundle()
	{
		if (_library)
			dlclose(_library);
	}

	std::string PluginBundle::ResourcesPath() const
	{
		return _bundlePath.empty() ? std::string() : _bundlePath + "/Contents/Resources";
	}

	std::string PluginBundle::LibraryPath() const
	{
		return _bundlePath.empty() ? std::string() : _bundlePath + "/Contents/Linux/" + BundleName(_bundlePath);
	}

} // namespace Wendale::HostStandin
