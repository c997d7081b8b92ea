# The noise filter's pipeline: the lifting wavelet transform and its kernels,
# the space suppliers and shrinkers, and the supplier of the host's input image.
add_library(noisefilter STATIC
  ${GENERAL}/Cartesian/XPlatform/XNoiseFilterParameters.cpp
  ${GENERAL}/Cartesian/XPlatform/XLiftingRows.cpp
  ${GENERAL}/Cartesian/XPlatform/XLiftingRowsAVX2.cpp
  ${GENERAL}/PhotoShop/XPlatform/XPSSpaceSupplierFromInputImage.cpp
)
target_link_libraries(noisefilter PUBLIC raster hostlayer)
# The AVX2 form of the lifting rows, called only where the processor has AVX2.
set_source_files_properties(${GENERAL}/Cartesian/XPlatform/XLiftingRowsAVX2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
