# The noise filter's pipeline: the lifting wavelet transform and its kernels,
# the space suppliers and shrinkers, and the supplier of the host's input image.
add_library(noisefilter STATIC
  ${GENERAL}/Cartesian/XPlatform/XNoiseFilterParameters.cpp
  ${GENERAL}/Cartesian/XPlatform/XLiftingRows.cpp
  ${GENERAL}/Cartesian/XPlatform/XLiftingRowsAVX2.cpp
  ${GENERAL}/PhotoShop/XPlatform/XPSSpaceSupplierFromInputImage.cpp
)
target_link_libraries(noisefilter PUBLIC raster hostlayer)
# The lifting and shrinking loops are written for the auto-vectoriser (-O3).
# Square roots need not set errno, and no code here relies on floating-point
# traps, which lets the compiler turn the shrinkers' selects into vector blends;
# neither option changes a result. Code that instantiates the suppliers'
# templates compiles with the same options: WENDALE_NOISEFILTER_OPTIONS.
set(WENDALE_NOISEFILTER_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O3> -fno-math-errno -fno-trapping-math CACHE INTERNAL "")
target_compile_options(noisefilter PRIVATE ${WENDALE_NOISEFILTER_OPTIONS})
# The AVX2 form of the lifting rows, called only where the processor has AVX2.
set_source_files_properties(${GENERAL}/Cartesian/XPlatform/XLiftingRowsAVX2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
