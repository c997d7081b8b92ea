/* The plug-in API header is C: this file is compiled as C and answers a value the
   tests check, so that a C++-only construct in the header breaks the build. */
#include "PluginAPI.h"

int PluginAPIPlaneCountFromC(int mode);

int PluginAPIPlaneCountFromC(int mode)
{
	FilterRecord record = {0};
	record.imageMode = (int16_t)mode;
	return WPPlaneCountOfMode(record.imageMode, -1) + (int)(sizeof(AboutRecord) > 0) - 1;
}
