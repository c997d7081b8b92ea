# The host layer: the entry point and selector dispatch, the plug-in and
# algorithm bases, progress and cancel, scripting parameters, host memory,
# pixel maps and the scoped access to the host's image data; with the error
# report, which reads the filter record.
set(PHOTOSHOP ${GENERAL}/PhotoShop)
add_library(hostlayer STATIC
  ${PHOTOSHOP}/XPlatform/XPSException.cpp
  ${PHOTOSHOP}/XPlatform/XPSFilterRecordLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSPlugin.cpp
  ${PHOTOSHOP}/XPlatform/XPSLaunchThroughHost.cpp
  ${PHOTOSHOP}/XPlatform/XProgressBarWithSubRange.cpp
  ${PHOTOSHOP}/XPlatform/XPSProgressBar.cpp
  ${PHOTOSHOP}/XPlatform/XPSScriptingParameters.cpp
  ${PHOTOSHOP}/XPlatform/XPSSuitesForFilter.cpp
  ${PHOTOSHOP}/XPlatform/XPSHandleDataReader.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelMap.cpp
  ${PHOTOSHOP}/XPlatform/XPSGetStuffFromFilterRecord.cpp
  ${PHOTOSHOP}/XPlatform/XPSAdvanceState.cpp
  ${PHOTOSHOP}/XPlatform/XPSOutputImageLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSSelectionLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSLockableMemory.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelMapFunctions.cpp
  ${PHOTOSHOP}/XPlatform/XPSPixelBuffer.cpp
  ${PHOTOSHOP}/XPlatform/XPSInputImageLock.cpp
  ${PHOTOSHOP}/XPlatform/XPSAlgorithm.cpp
  ${PHOTOSHOP}/XPlatform/XPSAboutDialog.cpp
  ${PHOTOSHOP}/XPlatform/XPSPluginDialog.cpp
  ${PHOTOSHOP}/XPlatform/XPSPluginDialogWithBeforeProxy.cpp
  ${PHOTOSHOP}/Mac/MPSPluginDialog.cpp
  ${PHOTOSHOP}/XPlatform/XPSProxy.cpp
  ${PHOTOSHOP}/Mac/MPSPersistantDataReaderWriterUsingFile.cpp
  ${GENERAL}/Exceptions/XPlatform/XBugReport.cpp
  ${GENERAL}/Exceptions/XPlatform/XBugReportDialog.cpp
)
target_include_directories(hostlayer PUBLIC
  ${PHOTOSHOP}/XPlatform
  ${PHOTOSHOP}/Mac
  ${GENERAL}/Exceptions/XPlatform
  ${GENERAL}/EXIF/XPlatform
)
# product_version: ProductVersion.h, for each product's identity.
target_link_libraries(hostlayer PUBLIC foundation raster otfparameters platform_pluginapi dialogs product_version)

# The exported entry point and the product identity the foundation asks for,
# compiled into every bundle (archive members that nothing in the bundle calls
# would never be linked in).
add_library(hostlayer_entry OBJECT
  ${PHOTOSHOP}/XPlatform/XPSPluginMain.cpp
  ${PHOTOSHOP}/XPlatform/XPSPluginProductInfo.cpp
)
target_link_libraries(hostlayer_entry PUBLIC hostlayer)
