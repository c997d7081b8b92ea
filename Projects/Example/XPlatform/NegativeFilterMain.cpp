// The plug-in the example bundle makes.
#include "NegativeFilter.h"

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new NegativePlugin);
}
