# The host layer: the entry point and selector dispatch, the plug-in and
# algorithm bases, progress and cancel, scripting parameters, host memory,
# pixel maps and the scoped access to the host's image data.
set(PHOTOSHOP ${GENERAL}/PhotoShop)
add_library(hostlayer STATIC
  ${PHOTOSHOP}/XPlatform/XPSException.cpp
  ${PHOTOSHOP}/XPlatform/XPSFilterRecordLock.cpp
  ${PHOTOSHOP}/XPlatform/XProgressBarWithSubRange.cpp
  ${PHOTOSHOP}/XPlatform/XPSProgressBar.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelMap.cpp
  ${PHOTOSHOP}/XPlatform/XPSGetStuffFromFilterRecord.cpp
  ${PHOTOSHOP}/XPlatform/XPSAdvanceState.cpp
  ${PHOTOSHOP}/XPlatform/XPSOutputImageLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSSelectionLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSLockableMemory.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelMapFunctions.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelBuffer.cpp
  ${PHOTOSHOP}/XPlatform/XPSInputImageLock.cpp
)
target_include_directories(hostlayer PUBLIC ${PHOTOSHOP}/XPlatform ${PHOTOSHOP}/Mac)
target_link_libraries(hostlayer PUBLIC foundation raster platform_pluginapi)
