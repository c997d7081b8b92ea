# Fourier library: rings and packed layouts, Fourier buffers, the transform
# engine over the platform's FFTs, ring expressions, the sweep engine and the
# two-dimensional processing functions.
add_library(fourier STATIC
  ${GENERAL}/Fourier/XPlatform/XFrequencyHermetian.cpp
  ${GENERAL}/Fourier/XPlatform/XFrequencyHermitianProcessingFunctions.cpp
  ${GENERAL}/Fourier/XPlatform/XSpatialRealProcessingFunctions.cpp
  ${GENERAL}/Fourier/Mac/MFourierTransform.cpp
  ${GENERAL}/Fourier/Mac/MFrequencyHermitianProcessingFunctions.cpp
  ${GENERAL}/Fourier/Mac/MSpatialRealProcessingFunctions.cpp
  ${GENERAL}/Fourier/Mac/XFFTSetup.cpp
)
target_include_directories(fourier PUBLIC
  ${GENERAL}/Fourier/XPlatform
  ${GENERAL}/Fourier/Mac
)
target_link_libraries(fourier PUBLIC raster foundation platform_accelerate)
