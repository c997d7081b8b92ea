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
# The raster copies and colour conversions run over whole images: their row loops are
# written for the auto-vectoriser (-O3), which changes no result. No code relies on
# floating-point traps, which lets the clamps of the float-to-sample writers become
# vector selects (again no result changes).
set_source_files_properties(${GENERAL}/Cartesian/XPlatform/XRasterFunctions.cpp
  ${GENERAL}/Cartesian/XPlatform/XColourSpaceConversions.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>;-fno-trapping-math")
