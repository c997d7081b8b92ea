# Camera data: the EXIF block reader and the camera values it gives, the host's
# EXIF property, the camera list file, the user's camera choice and its store,
# and the parameter base that hands out OTF parameters from them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
set(EXIF ${GENERAL}/EXIF)
set(TESSARY ${GENERAL}/Tessary)
add_library(cameradata STATIC
  ${EXIF}/XPlatform/XBytesDataReader.cpp
  ${EXIF}/XPlatform/XTIFFEntries.cpp
  ${EXIF}/XPlatform/XEXIFReader.cpp
  ${EXIF}/XPlatform/XEXIFUnit.cpp
  ${EXIF}/XPlatform/XStoksethParametersFromEXIF.cpp
  ${EXIF}/XPlatform/XPixelSizeAndFStopFromEXIF.cpp
  ${GENERAL}/PhotoShop/XPlatform/XPSEXIF.cpp
  ${TESSARY}/XPlatform/XPixelSizeAndFStop.cpp
  ${TESSARY}/XPlatform/XPhotoshopPluginsStorageForLastUsedCamera.cpp
  ${TESSARY}/XPlatform/XKnownCameraCollection.cpp
  ${TESSARY}/XPlatform/XPixelSizeAndFStopFromUserCameraSelection.cpp
  ${TESSARY}/XPlatform/XParametersThatCanProvideOTFInformation.cpp
)
target_include_directories(cameradata PUBLIC ${EXIF}/XPlatform ${TESSARY}/XPlatform)
target_link_libraries(cameradata PUBLIC hostlayer otfparameters raster foundation PRIVATE PkgConfig::TINYXML)

# The camera form of the filter dialogs that model a lens.
add_library(cameraform STATIC ${GENERAL}/PhotoShop/XPlatform/XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection.cpp
  ${GENERAL}/PhotoShop/XPlatform/XPSBeforeAndResultProxies.cpp)
target_link_libraries(cameraform PUBLIC cameradata hostlayer dialogs)
