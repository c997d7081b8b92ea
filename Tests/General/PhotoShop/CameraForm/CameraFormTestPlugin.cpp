// The focus-correction filter with the camera form's test dialog, as the
// test program's plug-in.
#include <cstdint>

#include "CameraFormTestDialog.h"
#include "XException.h"
#include "XKestraneAlgorithm.h"
#include "XPSPlugin.h"

namespace
{
	// Pairs the focus-correction algorithm with the test dialog.
	class CameraFormTestPlugin : public XPSPlugin
	{
	public:
		std::uint32_t GetPluginPSKey(int key) const override
		{
			// Keys 0 to 4 give codes whose last character is the digit of the key; any other key
			// fails the assertion.
			XASSERT(key >= 0 && key < 5);
			return WP_FOURCC('k', 'e', 'S', '0' + key);
		}
		std::string GetProductName() const override { return "Kestrane V2"; }
		std::string GetVersionString() const override { return "2.1.0.009"; }
		int GetMajorVersion() const override { return 2; }
		bool PluginIsBeta() const override { return false; }
		boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() override
		{
			// Each call creates a new algorithm, owned by the returned shared pointer.
			return boost::shared_ptr<XPSAlgorithm>(new XKestraneAlgorithm);
		}
		boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override
		{
			return boost::shared_ptr<XPSPluginDialog>(new CameraFormTestDialog);
		}
	};
}

// Defining this factory here makes the test program's plug-in this class.
boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new CameraFormTestPlugin);
}
