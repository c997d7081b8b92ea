# The noise filter's pipeline: the lifting wavelet transform and its kernels,
# the space suppliers and shrinkers, and the supplier of the host's input image.
add_library(noisefilter STATIC
  ${GENERAL}/Cartesian/XPlatform/XNoiseFilterParameters.cpp
  ${GENERAL}/PhotoShop/XPlatform/XPSSpaceSupplierFromInputImage.cpp
)
target_link_libraries(noisefilter PUBLIC raster hostlayer)
# The lifting and shrinking loops are written for the auto-vectoriser (-O3);
# square roots need not set errno. Code that instantiates the suppliers' templates
# should compile with the same options: see WENDALE_NOISEFILTER_OPTIONS.
set(WENDALE_NOISEFILTER_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O3> -fno-math-errno CACHE INTERNAL "")
target_compile_options(noisefilter PRIVATE ${WENDALE_NOISEFILTER_OPTIONS})
