# Lens modelling: the defocus parameters first (the host layer sizes tiles from
# them); the optical models, filters and camera data follow.
set(FOURIER_CONVOLUTION ${GENERAL}/ImageProcessing/FourierConvolution)
add_library(otfparameters STATIC
  ${FOURIER_CONVOLUTION}/XPlatform/XOTFParameters.cpp
)
target_include_directories(otfparameters PUBLIC ${FOURIER_CONVOLUTION}/XPlatform)
target_link_libraries(otfparameters PUBLIC foundation)

# The optical models, the OTF generator and the blur and deblur filters with
# their Richardson-Lucy engine.
add_library(lensmodelling STATIC
  ${FOURIER_CONVOLUTION}/XPlatform/XBessel.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XOTFFields.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XFocalBlurOTFGenerator.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XOTFNormalisation.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XRasterRingCopies.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XOTF.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XFilterThatUsesAnOTF.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XBlurFilter.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XDeblurFilter.cpp
  ${FOURIER_CONVOLUTION}/XPlatform/XRichardsonLucyDeconvolutionEngine.cpp
)
target_include_directories(lensmodelling PUBLIC ${FOURIER_CONVOLUTION}/XPlatform)
target_link_libraries(lensmodelling PUBLIC otfparameters fourier hostlayer raster)
