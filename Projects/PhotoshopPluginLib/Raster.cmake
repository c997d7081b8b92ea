# Geometry and rasters: vectors and boxes, raster views and raster functions,
# the box filter and Sobel edge strength, tiling, slider maps, lockable memory
# and typed buffers, colour conversions.
add_library(raster STATIC
  ${GENERAL}/Cartesian/XPlatform/XCheckedSize.cpp
  ${GENERAL}/Cartesian/XPlatform/XRasterFunctions.cpp
  ${GENERAL}/Cartesian/XPlatform/XLockableMemory.cpp
  ${GENERAL}/Cartesian/XPlatform/XDelegatedMemory.cpp
  ${GENERAL}/Cartesian/XPlatform/XExponentialParameterMap.cpp
  ${GENERAL}/Cartesian/XPlatform/XColourSpaceConversions.cpp
  ${GENERAL}/Utilities/XPlatform/XSobel.cpp
)
target_include_directories(raster PUBLIC
  ${GENERAL}/Cartesian/XPlatform
  ${GENERAL}/Utilities/XPlatform
)
target_link_libraries(raster PUBLIC foundation)
